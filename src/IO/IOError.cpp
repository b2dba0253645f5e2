// The "IOError" error category.
#include "IO/IOError.h"

#include <string>

namespace IO {

namespace {

// Gives the IOError values their name and text inside Boost.System error codes.
class IOErrorCategoryImpl : public boost::system::error_category {
public:
    const char* name() const noexcept override { return "IOError"; }

    std::string message(int code) const override {
        // The int is cast back to the enum, so a code with no case here falls out of the switch to
        // the text below.
        switch (static_cast<IOError>(code)) {
            case IOError::Success:
                return "success";
            case IOError::InvalidArgument:
                return "invalid argument";
            case IOError::ReadOnly:
                return "read only";
            case IOError::UnexpectedEndOfStream:
                return "unexpected end of stream";
            case IOError::OpenFailed:
                return "failed to open";
            case IOError::CloseFailed:
                return "failed to close";
            case IOError::SeekFailed:
                return "failed to seek";
            case IOError::TellFailed:
                return "failed to find position";
            case IOError::ReadFailed:
                return "failed to read";
            case IOError::WriteFailed:
                return "failed to write";
            case IOError::FlushFailed:
                return "failed to flush";
        }
        return "Unknown IOError value";
    }
};

}  // namespace

// One function-local instance, built on the first call. Error codes compare categories by
// identity, so every code must refer to this same object.
const boost::system::error_category& IOErrorCategory() {
    static const IOErrorCategoryImpl category;
    return category;
}

boost::system::error_code MakeErrorCode(IOError code) {
    return boost::system::error_code(static_cast<int>(code), IOErrorCategory());
}

// Relies on Boost.System's conversion from its category to a std::error_category, so both code
// types carry the same category.
std::error_code MakeStdErrorCode(IOError code) {
    return std::error_code(static_cast<int>(code),
                           static_cast<const std::error_category&>(IOErrorCategory()));
}

}  // namespace IO
