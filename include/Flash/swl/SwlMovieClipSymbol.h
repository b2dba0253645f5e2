// Movie-clip symbols of SWL libraries: CFlashMovieClipPrototype, the prototype a
// clip symbol is read into, and the "MS  " readers of both library versions.
//
// Clip record: the decoder tag (version 3; version 2 always "dens"), u32 frame
// count, u32 label count, per label a u32 frame and a NUL-terminated name padded
// to 4 (the first of two equal names counts), u32 child count, per child the
// symbol name and the instance name, NUL-terminated, padded to 4; then the decoder
// data (Flash/swl/ClipDecoders.h) up to the symbol's end. Counts are checked
// against the bytes left before anything loops over them.
//
// A clip made from the prototype gets its children by creating each child record's
// symbol from the same library; a record whose symbol cannot be created, or whose
// symbol is a clip still being instanced further up (a clip listing itself, or
// A -> B -> A), leaves its child number empty, the latter with an ERROR.
//
// One instance, with everything below it, is bounded: at most
// kMaxObjectsPerClipInstance display objects and clips nested at most
// kMaxClipNesting deep. Children beyond the first bound are left out (their
// numbers empty), and a clip at the depth limit is made without children; the
// first cut of an instance is a failed check. Without the bounds ten children of
// ten children seven levels deep, a thousand bytes of file, would make eleven
// million objects.
// Main thread only. Depends on FlashMovieClip, ClipDecoders, the tag registries
// and SwlLibrary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Flash/core/CGCRef.h"
#include "Flash/core/FlashMovieClip.h"
#include "Flash/core/ISwlLibrary.h"

class CByteSequence;

// A busy screen holds a few thousand display objects; a hundred thousand already
// cost more to draw than a frame has (tens of milliseconds in the sprite batch
// alone), and stay within some tens of megabytes.
constexpr size_t kMaxObjectsPerClipInstance = 100000;
// Authored clips nest a handful of levels (screen, panel, button, its states);
// instancing recurses once per level, so the depth is held well short of the
// stack.
constexpr size_t kMaxClipNesting = 32;

struct ClipChildRecord {
    std::string instanceName;
    std::string symbolName;
};

class CFlashMovieClipPrototype : public CPrototypeWeak<FlashMovieClip> {
public:
    CFlashMovieClipPrototype(SwlSymbolBinding symbol, std::string symbolName,
                             std::vector<ClipChildRecord> children, IMovieClipDecoder* decoder);
    ~CFlashMovieClipPrototype() override;

    // A clip in its default state holding this prototype, with its children
    // created from the library and the decoder attached (frame 0 shown).
    IFlashUnknown* createInstance() override;

    const std::vector<ClipChildRecord>& getChildren() const { return _children; }

private:
    std::string _symbolName;
    std::vector<ClipChildRecord> _children;
    boost::intrusive_ptr<IMovieClipDecoder> _decoder;
};

// The "MS  " factories (see Flash/swl/SwlSymbolFactories.h).
IPrototype* ReadSwl2MovieClipSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                    const std::string& name, SwlDirectoryEntry& entry);
IPrototype* ReadSwl3MovieClipSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                    const std::string& name, SwlDirectoryEntry& entry);
