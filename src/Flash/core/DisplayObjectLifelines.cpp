// Finding the lifeline part of a display object known by its interface.
#include "Flash/core/DisplayObjectLifelines.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "Flash/core/IFlashDisplayObject.h"
#include "Utils/Checks.h"

namespace {

// The offset from the whole object to its lifeline part, by dynamic type (its
// type_info object: two for one type would only mean two entries). A program has
// a few dozen display classes: a short list, the last found first.
struct PartOffset {
    const std::type_info* type;
    std::ptrdiff_t offset;
};

// Never destroyed: display objects may be destroyed by static destructors at exit.
std::vector<PartOffset>& PartOffsets() {
    static auto* offsets = new std::vector<PartOffset>;
    return *offsets;
}

}  // namespace

Lifeline* DisplayObjectLifelines::Acquire(const IFlashDisplayObject* object) {
    auto* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
    const std::type_info& type = typeid(*object);
    std::vector<PartOffset>& offsets = PartOffsets();
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (offsets[i].type == &type) {
            if (i != 0) {
                std::swap(offsets[i], offsets[0]);
            }
            auto* part = reinterpret_cast<DisplayObjectLifelinePart*>(
                const_cast<char*>(whole + offsets[0].offset));
            return part->acquireLifeline();
        }
    }
    auto* part = dynamic_cast<DisplayObjectLifelinePart*>(const_cast<IFlashDisplayObject*>(object));
    if (part == nullptr) {
        // Every display class derives from FlashDisplayObject<T>, which has the part.
        Halt("a display object without a lifeline part");
        Lifeline* gone = Lifeline::Create();
        gone->End();
        return gone;
    }
    offsets.insert(offsets.begin(), PartOffset{&type, reinterpret_cast<const char*>(part) - whole});
    return part->acquireLifeline();
}
