// Fake fx combinators and effects for the combinator and registry tests. They note
// what is done to them in one journal, with times to three decimals:
//   "update <name> <dt> of <remaining>", "stop <name>", "clone <name> <remaining>",
//   "apply <name> <t>", and "destroyed <name>" for timers asked to note it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Flash/fx/FXCombinators.h"

namespace fxtest {

std::vector<std::string>& Journal();
// t with three decimals.
std::string Fixed(float t);

// Lasts `duration` seconds of update budget; each clone is named after its source
// with a "+" appended and keeps the source's remaining time.
class TimerFX : public fx::FlashFXCombinator {
public:
    TimerFX(const std::string& name, float duration, bool noteDestruction = false);
    ~TimerFX() override;
    fx::FXPtr update(float& dt) override;
    fx::FXPtr stop() override;
    fx::FXPtr clone() override;

    const std::string& name() const { return _name; }
    float remaining() const { return _remaining; }

private:
    std::string _name;
    float _remaining;
    bool _noteDestruction;
};

fx::FXPtr Timer(const std::string& name, float duration, bool noteDestruction = false);

// A new combinator, counted.
inline fx::FXPtr P(fx::FlashFXCombinator* combinator) {
    return fx::FXPtr(combinator);
}

// Notes every application.
class RecordingEffect : public fx::FlashFXEffectCombinator {
public:
    explicit RecordingEffect(const std::string& name) : _name(name) {}
    void apply(float t) override;

private:
    std::string _name;
};

// Runs the test's code from its update and stop; by default it keeps running and
// uses no time. Notes its updates and stops.
class HookFX : public fx::FlashFXCombinator {
public:
    explicit HookFX(const std::string& name) : _name(name) {}
    fx::FXPtr update(float& dt) override;
    fx::FXPtr stop() override;
    fx::FXPtr clone() override { return fx::FXPtr(this); }

    std::function<void(float dt)> onUpdate;
    std::function<void()> onStop;
    int stops = 0;
    // The deepest nesting of this combinator's own stops.
    int stopDepth = 0;
    int maxStopDepth = 0;

private:
    std::string _name;
};

}  // namespace fxtest
