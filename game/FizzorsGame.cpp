// The game's rules.
#include "FizzorsGame.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "Utils/utils.h"

namespace {

// a × b, held at the largest value where the product would not fit.
int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t r;
    // __builtin_mul_overflow reports true when the product does not fit, and the maximum is
    // returned then; for example, a multiplier of 3^39 (about 4.05e18) times 100 gives INT64_MAX.
    if (__builtin_mul_overflow(a, b, &r)) {
        return std::numeric_limits<int64_t>::max();
    }
    return r;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t r;
    // The same holds for sums, so the score stops at the int64 maximum.
    if (__builtin_add_overflow(a, b, &r)) {
        return std::numeric_limits<int64_t>::max();
    }
    return r;
}

template <class T>
void RemoveDead(std::vector<std::unique_ptr<T>>& list, float dt) {
    // Each element is updated before it is tested, so one that dies in this step is dropped at
    // once; erase returns the next iterator, which keeps the walk valid while elements go.
    for (auto it = list.begin(); it != list.end();) {
        (*it)->Update(dt);
        if ((*it)->IsAlive()) {
            ++it;
        } else {
            it = list.erase(it);
        }
    }
}

}  // namespace

const Color FizzorsGame::GameColor(255, 85, 0, 200);

FizzorsGame::FizzorsGame(const IRect& bounds, int spriteSide, const std::string& configPath)
    : _countPoints(20),
      _bornTime(0.5f),
      _lifeTime(1.0f),
      _score(0),
      _shotFired(false),
      _gameOver(false),
      _bounds(bounds),
      _spriteSide(spriteSide) {
    // The config is read before the targets are made, so a CountPoints from the file sets how many
    // are created.
    ReadConfig(configPath);
    CreateTargets();
}

void FizzorsGame::ReadConfig(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        return;
    }
    std::string line, key, value;
    while (std::getline(in, line)) {
        // A line with an empty value is skipped, so "BornTime =" keeps the default 0.5.
        if (!utils::ParseKeyValue(line, key, value) || value.empty()) {
            continue;
        }
        if (key == "CountPoints") {
            _countPoints = utils::ParseInt(value.c_str());
        } else if (key == "BornTime") {
            _bornTime = utils::ParseFloat(value.c_str());
        } else if (key == "LifeTime") {
            _lifeTime = utils::ParseFloat(value.c_str());
        }
    }
}

void FizzorsGame::CreateTargets() {
    for (int i = 0; i < _countPoints; ++i) {
        _targets.push_back(std::make_unique<Target>(GameColor, _bounds, _spriteSide));
    }
}

void FizzorsGame::Press(const FPoint& point, bool leftDown, bool rightDown) {
    if (leftDown) {
        // _shotFired stays set until Restart, so any later left press in the same game adds no
        // blast.
        if (!_shotFired) {
            _shotFired = true;
            _blasts.push_back(
                std::make_unique<Blast>(point, _bornTime, _lifeTime, GameColor, 1, _spriteSide));
        }
    } else if (rightDown && _gameOver) {
        Restart();
    }
}

void FizzorsGame::Restart() {
    _shotFired = false;
    _gameOver = false;
    _score = 0;
    _targets.clear();
    _blasts.clear();
    CreateTargets();
}

void FizzorsGame::Update(float dt) {
    // The test comes before the step, so the game ends on the Update after the last blast was
    // removed, and that call updates nothing else.
    if (_shotFired && _blasts.empty()) {
        _gameOver = true;
        return;
    }
    RemoveDead(_blasts, dt);
    RemoveDead(_targets, dt);
    CheckCollisions();
}

bool FizzorsGame::Touches(const FPoint& target, float targetRadius, const FPoint& blast,
                          float blastRadius) {
    const double tx = target.x, ty = target.y, bx = blast.x, by = blast.y;
    const double r1 = targetRadius, r2 = blastRadius;
    // With nearly equal x the division below would be by almost zero; there both centres share a
    // vertical line and the gap in y decides, e.g. radii 10 and 5 touch up to a y gap of 15.
    if (std::fabs(tx - bx) < 0.5) {
        return std::fabs(ty - by) <= r1 + r2;
    }
    // Subtracting one circle's equation from the other's gives the line through the
    // crossing points; put into the target's circle it leaves a quadratic with two
    // roots exactly when the outlines cross.
    const double k = (ty - by) / (bx - tx);
    const double l =
        (r1 * r1 - r2 * r2 + bx * bx - tx * tx + by * by - ty * ty) / (2.0 * (bx - tx)) - tx;
    const double b = 2.0 * (l * k - ty);
    // This is the discriminant of the quadratic; zero, a single touching point, does not count as
    // a hit.
    const double d = b * b - 4.0 * (k * k + 1.0) * (ty * ty + l * l - r1 * r1);
    return d > 0.0;
}

void FizzorsGame::CheckCollisions() {
    // n is fixed before the loops, so blasts chained during this step are tested from the next
    // Update on.
    const size_t n = _blasts.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < _targets.size(); ++j) {
            Target& target = *_targets[j];
            // The list may grow below: read the blast through its index each time.
            const Blast& blast = *_blasts[i];
            if (target.IsHit() || blast.IsExploded()) {
                continue;
            }
            if (!Touches(target.GetPosition(), target.GetRadius(), blast.GetPosition(),
                         blast.GetRadius())) {
                continue;
            }
            const int64_t multiplier = blast.GetMultiplier();
            const int64_t points = SaturatingMultiply(multiplier, 100);
            _score = SaturatingAdd(_score, points);
            target.Hit(points);
            // The chained blast starts at the hit target with three times the multiplier: the
            // player's blast scores 100 a hit, its successors 300, theirs 900.
            _blasts.push_back(std::make_unique<Blast>(
                target.GetPosition(), _bornTime, _lifeTime, target.GetColor(),
                SaturatingMultiply(multiplier, 3), _spriteSide));
        }
    }
}

uint32_t FizzorsGame::HitCount() const {
    // This counts targets no longer in the list: 20 created and 17 left gives 3.
    return static_cast<uint32_t>(_countPoints) - static_cast<uint32_t>(_targets.size());
}
