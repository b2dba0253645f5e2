// The "IOError" error category: the codes with which stream readers report failures.
//
// It is a boost::system category; its std::error_category view (the conversion boost
// provides) carries the same name and messages, so an IOError travels in both kinds
// of error code. Depends on Boost.System only.
#pragma once

#include <system_error>

#include <boost/system/error_code.hpp>

namespace IO {

enum class IOError {
    Success = 0,
    InvalidArgument = 1,
    ReadOnly = 2,
    UnexpectedEndOfStream = 3,
    OpenFailed = 4,
    CloseFailed = 5,
    SeekFailed = 6,
    TellFailed = 7,
    ReadFailed = 8,
    WriteFailed = 9,
    FlushFailed = 10,
};

// The single instance of the category, created on first use.
const boost::system::error_category& IOErrorCategory();

boost::system::error_code MakeErrorCode(IOError code);

// The same code as a standard error code (for std::system_error).
std::error_code MakeStdErrorCode(IOError code);

}  // namespace IO
