// The error of a video that cannot be played: its what() is the reason, for example
// "Error parsing Theora stream headers." or "invalid theora stream". Depends on nothing.
#pragma once

#include <stdexcept>
#include <string>

class TheoraException : public std::runtime_error {
public:
    explicit TheoraException(const std::string& text) : std::runtime_error(text) {}
};
