// The rules of one field of the game: tuning values from "input.txt", the targets,
// the one player blast per game, chained blasts with tripling multipliers, the
// score, the end of a game and the restart. The game widget feeds it presses and
// time steps and draws what it holds. Depends on Blast, Target, the text-value
// parsers and the engine's random generator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Blast.h"
#include "Target.h"
#include "Utils/Color.h"
#include "Utils/FPoint.h"
#include "Utils/IRect.h"

class FizzorsGame {
public:
    // The colour of every target, of the player's blast and so of every chained one.
    static const Color GameColor;

    // bounds: the field (0, 0, screen width, screen height); spriteSide: the larger
    // side of the game's sprite. Reads the tuning values from configPath when that
    // file opens and creates the first game's targets.
    FizzorsGame(const IRect& bounds, int spriteSide, const std::string& configPath);

    // Reads "key = value" lines; unknown keys, refused lines and a missing file
    // leave the values as they are.
    void ReadConfig(const std::string& path);
    // Appends CountPoints new targets.
    void CreateTargets();
    // A press at the point: the left button sets off the player's blast once per
    // game; otherwise the right button restarts a game that is over.
    void Press(const FPoint& point, bool leftDown, bool rightDown);
    // A new game: score 0, no blasts, new targets.
    void Restart();
    // One time step: ends the game once the player's blast and all its successors
    // are gone, else runs blasts and targets, drops the finished ones and tests hits.
    void Update(float dt);

    // True when the target's circle and the blast's touch: on one vertical line
    // (closer than half a pixel) when the gap is at most the sum of the radii,
    // elsewhere only when the outlines cross in two points.
    static bool Touches(const FPoint& target, float targetRadius, const FPoint& blast,
                        float blastRadius);

    int CountPoints() const { return _countPoints; }
    float BornTime() const { return _bornTime; }
    float LifeTime() const { return _lifeTime; }
    int64_t Score() const { return _score; }
    bool ShotFired() const { return _shotFired; }
    bool GameOver() const { return _gameOver; }
    // Targets that have left the list, as an unsigned 32-bit count.
    uint32_t HitCount() const;

    std::vector<std::unique_ptr<Target>>& Targets() { return _targets; }
    std::vector<std::unique_ptr<Blast>>& Blasts() { return _blasts; }

private:
    void CheckCollisions();

    int _countPoints;
    float _bornTime;
    float _lifeTime;
    // 64 bits: a long chain's points leave the 32-bit range.
    int64_t _score;
    bool _shotFired;
    bool _gameOver;
    std::vector<std::unique_ptr<Target>> _targets;
    std::vector<std::unique_ptr<Blast>> _blasts;
    IRect _bounds;
    int _spriteSide;
};
