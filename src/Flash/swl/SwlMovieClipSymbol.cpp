/*
 * Reads movie-clip symbol records into prototypes and builds clip instances with their child
 * objects. The record reader checks each step against the symbol's end and keeps the label table,
 * the child records and a decoder made for the clip's tag; it also stores a memory figure in the
 * directory entry. createInstance makes each child through the library, which can call back into
 * createInstance for nested clips. A static stack of the clips under way, paired with an object
 * count for each outermost instance, stops cycles, cuts nesting at kMaxClipNesting and caps the
 * objects that one outermost instance makes.
 */
#include "Flash/swl/SwlMovieClipSymbol.h"

#include <algorithm>
#include <utility>

#include "Core/Log.h"
#include "Flash/swl/ClipDecoders.h"
#include "Flash/swl/SwlLibrary.h"
#include "Utils/Checks.h"

namespace {

// The clip symbols being instanced right now, outermost first: a child record
// naming one of them would instance it again without end.
struct ClipInstancingFrame {
    const ISwlLibrary* library;
    std::string symbol;
};
// A function-local static, so one stack is shared by every library.
std::vector<ClipInstancingFrame>& ClipsBeingInstanced() {
    static std::vector<ClipInstancingFrame> frames;
    return frames;
}

// A match needs both the library and the symbol, so the same name in another library is not
// treated as a cycle.
bool IsClipBeingInstanced(const ISwlLibrary* library, const std::string& symbol) {
    const auto& frames = ClipsBeingInstanced();
    return std::any_of(frames.begin(), frames.end(), [&](const ClipInstancingFrame& frame) {
        return frame.library == library && frame.symbol == symbol;
    });
}

// What the outermost instance under way has made so far (itself included), and
// whether one of its bounds has been reported.
struct ClipInstancingBudget {
    size_t objects = 0;
    bool reported = false;
};
ClipInstancingBudget& CurrentClipInstancing() {
    static ClipInstancingBudget budget;
    return budget;
}

class ClipInstancingScope {
public:
    // Only the outermost scope resets the budget, and it starts at 1 so the outermost clip counts
    // itself; nested scopes keep adding to the same count.
    ClipInstancingScope(const ISwlLibrary* library, const std::string& symbol) {
        if (ClipsBeingInstanced().empty()) {
            CurrentClipInstancing() = ClipInstancingBudget{1, false};
        }
        ClipsBeingInstanced().push_back({library, symbol});
    }
    // Pops the last entry, so scopes must end in reverse order of creation. The budget stays as it
    // is until the next outermost instance starts.
    ~ClipInstancingScope() { ClipsBeingInstanced().pop_back(); }
    ClipInstancingScope(const ClipInstancingScope&) = delete;
    ClipInstancingScope& operator=(const ClipInstancingScope&) = delete;
};

// A library that is not an SwlLibrary has no path to show and appears as "?".
std::string ClipLibraryName(ISwlLibrary* library) {
    auto* swl = dynamic_cast<SwlLibrary*>(library);
    return swl != nullptr ? swl->getPath() : std::string("?");
}

// Reports the first cut of the outermost instance, by its symbol.
void ReportClipInstancingCut(ISwlLibrary* library, const std::string& what) {
    ClipInstancingBudget& budget = CurrentClipInstancing();
    // Only the first cut of each outermost instance is reported. It names the outermost symbol,
    // not the nested one that hit the limit.
    if (!budget.reported) {
        budget.reported = true;
        Halt("SWL library " + ClipLibraryName(library) + ", symbol " +
             ClipsBeingInstanced().front().symbol + ": " + what);
    }
}

// True while the reader has not passed the symbol's end.
bool ClipRecordFits(const CByteSequence& reader, uint32_t endOffset) {
    return reader.tell() <= endOffset;
}

// Layout: a 4-byte word, u32 frame count, u32 label count, labels (u32 frame, string, padding),
// u32 child count, children (symbol name, instance name, padding), then whatever the decoder
// reads. Bounds are checked after each read, so a read may cross the end and only then fail; any
// failure gives nullptr.
IPrototype* ReadMovieClipSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                const std::string& name, SwlDirectoryEntry& entry, int version) {
    char word[4];
    uint32_t frameCount = 0;
    uint32_t labelCount = 0;
    if (!reader.readRecord(word, sizeof(word)) || !reader.readU32(frameCount) ||
        !reader.readU32(labelCount) || !ClipRecordFits(reader, endOffset)) {
        return nullptr;
    }
    // A label takes at least 8 bytes, a child record at least 4.
    if (labelCount > (endOffset - reader.tell()) / 8) {
        return nullptr;
    }
    ClipLabelTable labels;
    for (uint32_t i = 0; i < labelCount; ++i) {
        uint32_t frame = 0;
        std::string label;
        if (!reader.readU32(frame) || !reader.readString(label) || !reader.skipPadding() ||
            !ClipRecordFits(reader, endOffset)) {
            return nullptr;
        }
        labels.emplace(label, static_cast<int32_t>(frame));
    }
    uint32_t childCount = 0;
    if (!reader.readU32(childCount) || !ClipRecordFits(reader, endOffset) ||
        childCount > (endOffset - reader.tell()) / 4) {
        return nullptr;
    }
    std::vector<ClipChildRecord> children(childCount);
    for (ClipChildRecord& child : children) {
        if (!reader.readString(child.symbolName) || !reader.readString(child.instanceName) ||
            !reader.skipPadding() || !ClipRecordFits(reader, endOffset)) {
            return nullptr;
        }
    }
    // Version 2 always uses the "dens" decoder; version 3 uses the word read at the start of the
    // record.
    const std::string tag = version == 2 ? std::string("dens") : std::string(word, sizeof(word));
    int memory = 0;
    IMovieClipDecoder* decoder =
        CreateClipDecoder(tag, labels, endOffset, frameCount, reader, memory);
    if (decoder == nullptr) {
        return nullptr;
    }
    // The hold keeps the decoder alive until return, so the decoder goes away then unless the
    // prototype has taken a reference.
    boost::intrusive_ptr<IMovieClipDecoder> hold(decoder);
    entry.memoryUsage = memory + 188;
    // The binding gives the prototype the library and the entry's slot, which getSymbolPrototype
    // checks first.
    return new CFlashMovieClipPrototype(SwlSymbolBinding{&library, &entry.prototype}, name,
                                        std::move(children), decoder);
}

}  // namespace

CFlashMovieClipPrototype::CFlashMovieClipPrototype(SwlSymbolBinding symbol, std::string symbolName,
                                                   std::vector<ClipChildRecord> children,
                                                   IMovieClipDecoder* decoder)
    : CPrototypeWeak<FlashMovieClip>(symbol),
      _symbolName(std::move(symbolName)),
      _children(std::move(children)),
      _decoder(decoder) {}

CFlashMovieClipPrototype::~CFlashMovieClipPrototype() {
    _decoder.reset();
    _children.clear();
}

// Makes a clip owned by this prototype and keeps it as a collector stack root while its children
// are created. It then calls appendTimelineChild once per child record, null or not. A child stays
// null when the library is missing, nesting is too deep, the child leads back to a clip under way,
// the object cap is reached, or createObject fails.
IFlashUnknown* CFlashMovieClipPrototype::createInstance() {
    auto* clip = new CPrototype<FlashMovieClip>();
    clip->setOwner(GCRefOf(this));
    FlashMarkSweep::registerObject(GCRefOf(clip));
    FlashMarkSweep::StackRoot root(GCRefOf(clip));
    ISwlLibrary* library = getLibrary();
    // Depth is measured before this clip's scope is pushed, so when kMaxClipNesting clips are
    // already under way, this clip is made without children.
    const bool tooDeep = ClipsBeingInstanced().size() >= kMaxClipNesting;
    ClipInstancingScope scope(library, _symbolName);
    ClipInstancingBudget& budget = CurrentClipInstancing();
    // A clip with no child records loses nothing at that depth, so it is not reported.
    if (tooDeep && !_children.empty()) {
        ReportClipInstancingCut(library, "its clips nest more than " +
                                             std::to_string(kMaxClipNesting) +
                                             " deep; deeper ones are made without children");
    }
    for (size_t i = 0; i < _children.size(); ++i) {
        const ClipChildRecord& record = _children[i];
        IFlashDisplayObject* child = nullptr;
        if (library != nullptr && !tooDeep) {
            if (IsClipBeingInstanced(library, record.symbolName)) {
                WriteError("SWL library " + ClipLibraryName(library) + ", symbol " + _symbolName +
                           ": child " + std::to_string(i) + " (" + record.symbolName +
                           ") leads back to a clip being made; it is left out");
            } else if (budget.objects >= kMaxObjectsPerClipInstance) {
                ReportClipInstancingCut(library, "an instance would make more than " +
                                                     std::to_string(kMaxObjectsPerClipInstance) +
                                                     " objects; the children beyond are left out");
            } else {
                // Counted before the call, whether or not the call succeeds. Since the budget
                // starts at 1, an outermost clip with three childless children leaves it at 4.
                ++budget.objects;
                child = library->createObject(record.symbolName);
            }
        }
        if (child != nullptr) {
            child->setName(record.instanceName);
            child->setParent(clip);
        }
        clip->appendTimelineChild(child);
    }
    // Every instance gets the same decoder pointer as the prototype.
    clip->setDecoder(_decoder.get());
    return static_cast<IPrototype*>(clip);
}

IPrototype* ReadSwl2MovieClipSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                    const std::string& name, SwlDirectoryEntry& entry) {
    return ReadMovieClipSymbol(library, reader, endOffset, name, entry, 2);
}

IPrototype* ReadSwl3MovieClipSymbol(ISwlLibrary& library, CByteSequence& reader, uint32_t endOffset,
                                    const std::string& name, SwlDirectoryEntry& entry) {
    return ReadMovieClipSymbol(library, reader, endOffset, name, entry, 3);
}
