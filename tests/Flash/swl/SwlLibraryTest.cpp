// The SWL library readers: directories of both versions, texture paths, symbol
// lookup through the tag registries, prototypes and their lifetime, and files that
// are truncated or corrupt.
#include <gtest/gtest.h>

#include <algorithm>

#include "Flash/SwlTestSymbols.h"
#include "Flash/core/FlashMarkSweep.h"
#include "Support/LogRecorder.h"

namespace swltest {
namespace {

using testsupport::LogRecorder;

// Builds a symbol to write: its name, and a record with the given width whose label is the name
// unless another label is given. This lets a test tell which record an object came from by its
// width or its name.
SwlSymbolSpec TestSymbolSpec(const std::string& name, uint32_t width,
                             const std::string& label = "") {
    SwlSymbolSpec symbol;
    symbol.name = name;
    symbol.record = TestSymbolRecord(width, label.empty() ? name : label);
    return symbol;
}

// Returns the library as SwlLibrary to reach its directory, or null when it is another kind of
// ISwlLibrary.
SwlLibrary* AsSwlLibrary(const boost::intrusive_ptr<ISwlLibrary>& library) {
    return dynamic_cast<SwlLibrary*>(library.get());
}

// True when any logged line holds part anywhere in it.
bool AnyLineContains(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

using SwlLibraryTest = SwlTest;

TEST_F(SwlLibraryTest, AVersionTwoDirectoryWithOnlyDynamicOpensEmptyAndLoadsItsPng) {
    SwlFileSpec spec;
    spec.version = 2;
    Write("ui/only.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("ui/only.swl");
    ASSERT_NE(library, nullptr);
    // The returned pointer holds the only reference to the library.
    EXPECT_EQ(library->getRefCount(), 1);
    EXPECT_TRUE(AsSwlLibrary(library)->getDirectory().empty());
    // The texture path is the file's path with ".png" in place of ".swl". It is loaded even though
    // the directory is empty.
    EXPECT_EQ(_texturePaths, std::vector<std::string>{"ui/only.png"});
    auto* v2 = dynamic_cast<CSwlLibrary2*>(library.get());
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->getTexture(), &_textureEntries.front());
    EXPECT_EQ(library->createObject("$dynamic"), nullptr);
}

TEST_F(SwlLibraryTest, VersionTwoDirectoriesReadTheirSymbolsUnlessTheFirstNameIsNotDynamic) {
    SwlFileSpec spec;
    spec.version = 2;
    spec.symbols = {TestSymbolSpec("button", 5), TestSymbolSpec("dup", 1), TestSymbolSpec("dup", 2),
                    TestSymbolSpec("a.b", 3)};
    Write("lib.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("lib.swl");
    ASSERT_NE(library, nullptr);
    // Four symbols were written under three names: the second "dup" is not added.
    EXPECT_EQ(AsSwlLibrary(library)->getDirectory().size(), 3u);
    EXPECT_TRUE(library->hasSymbol("button"));
    EXPECT_TRUE(library->hasSymbol("a.b"));
    EXPECT_FALSE(library->hasSymbol("missing"));
    IFlashDisplayObject* dup = library->createObject("dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(TestObjectWidth(dup), 1.0f);  // the first of two equal names
    EXPECT_EQ(library->createObject("missing"), nullptr);
    EXPECT_EQ(_texturePaths, std::vector<std::string>{"lib.png"});

    // A first name that differs by one letter, is longer, is a prefix or is empty leaves the
    // directory empty. So only the exact dynamic name lets the symbols be read, and the file opens
    // either way.
    for (const std::string& first :
         {std::string("$dynamiX"), std::string("$dynamic2"), std::string("$dyn"), std::string()}) {
        SCOPED_TRACE(first);
        spec.firstName = first;
        Write("other.swl", spec);
        boost::intrusive_ptr<ISwlLibrary> other = Open("other.swl");
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(AsSwlLibrary(other)->getDirectory().empty());
        EXPECT_EQ(other->createObject("button"), nullptr);
    }
}

TEST_F(SwlLibraryTest, VersionThreeTexturesJoinTheLibraryFolder) {
    SwlFileSpec spec;
    spec.symbols = {TestSymbolSpec("clip", 4)};
    Write("ui/none.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> none = Open("ui/none.swl");
    ASSERT_NE(none, nullptr);
    auto* v3 = dynamic_cast<CSwlLibrary3*>(none.get());
    ASSERT_NE(v3, nullptr);
    // With no textures, getTexture answers null for index 0 and for a negative index, and nothing
    // is loaded.
    EXPECT_EQ(v3->getTextureCount(), 0u);
    EXPECT_EQ(v3->getTexture(0), nullptr);
    EXPECT_EQ(v3->getTexture(-1), nullptr);
    EXPECT_TRUE(_texturePaths.empty());

    spec.textures = {"a.png", "sub/b.png", "/c.png"};
    Write("ui/menu.swl", spec);
    Write("top.swl", spec);
    // The file system takes '\\' as a folder separator.
    boost::intrusive_ptr<ISwlLibrary> menu = Open("ui\\menu.swl");
    boost::intrusive_ptr<ISwlLibrary> top = Open("top.swl");
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(top, nullptr);
    // "ui\\menu.swl" gives the folder "ui". "a.png" and "sub/b.png" get a backslash after it,
    // while "/c.png" already starts with a separator and gets none. "top.swl" has no folder, so
    // its names stay as written.
    EXPECT_EQ(_texturePaths, (std::vector<std::string>{"ui\\a.png", "ui\\sub/b.png", "ui/c.png",
                                                       "a.png", "sub/b.png", "/c.png"}));
    auto* menu3 = dynamic_cast<CSwlLibrary3*>(menu.get());
    ASSERT_EQ(menu3->getTextureCount(), 3u);
    // _textureEntries holds the loaded textures in load order, and menu's three came first, so its
    // third texture is the third entry.
    EXPECT_EQ(menu3->getTexture(2), &*std::next(_textureEntries.begin(), 2));
}

TEST_F(SwlLibraryTest, PathsJoinWithABackslashUnlessASeparatorIsThere) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A backslash is added only when the folder is not empty, the folder does not end in '/', '\\'
    // or ':', and the name does not start with a separator. Separators inside either part, as in
    // "a/b" + "c/d.png", do not count, and an empty name still gets the backslash.
    const Case cases[] = {
        {"ui", "menu", "ui\\menu"},   {"ui/", "menu", "ui/menu"},
        {"ui\\", "menu", "ui\\menu"}, {"c:", "menu", "c:menu"},
        {"", "menu", "menu"},         {"ui", "/menu", "ui/menu"},
        {"ui", "\\menu", "ui\\menu"}, {"a/b", "c/d.png", "a/b\\c/d.png"},
        {"ui", "", "ui\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + c.name);
        EXPECT_EQ(JoinSwlPath(c.folder, c.name), c.joined);
    }
}

TEST_F(SwlLibraryTest, UnknownVersionsAndDamagedHeadersGiveNoLibrary) {
    SwlFileSpec spec;
    spec.version = 4;
    Write("v4.swl", spec);
    // Version 4 is refused without logging an error, while the damaged six-byte file logs one that
    // names it. Neither one loads a texture.
    EXPECT_EQ(Open("v4.swl"), nullptr);
    EXPECT_TRUE(LogRecorder::Instance().Take(Log::ERROR).empty());  // no message
    Write("short.swl", {1, 2, 3, 4, 3, 0});
    EXPECT_EQ(Open("short.swl"), nullptr);
    EXPECT_TRUE(AnyLineContains(LogRecorder::Instance().Take(Log::ERROR), "short.swl"));
    EXPECT_TRUE(_texturePaths.empty());
}

TEST_F(SwlLibraryTest, ARecordEndingOnAMultipleOfFourHasNoPadding) {
    SwlFileSpec spec;
    // Width and "abc" with its 0 end on a multiple of 4; "abcd" needs three bytes.
    spec.symbols = {TestSymbolSpec("aligned", 1, "abc"), TestSymbolSpec("padded", 2, "abcd"),
                    TestSymbolSpec("empty", 3, std::string(7, 'x'))};
    // Each version must create all three symbols with no error logged, and "aligned" must keep its
    // label "abc".
    for (uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        spec.version = version;
        Write("pad.swl", spec);
        boost::intrusive_ptr<ISwlLibrary> library = Open("pad.swl");
        ASSERT_NE(library, nullptr);
        for (const char* name : {"aligned", "padded", "empty"}) {
            SCOPED_TRACE(name);
            IFlashDisplayObject* object = library->createObject(name);
            ASSERT_NE(object, nullptr);
        }
        EXPECT_EQ(library->createObject("aligned")->getName(), "abc");
    }
    EXPECT_TRUE(LogRecorder::Instance().Take(Log::ERROR).empty());
}

TEST_F(SwlLibraryTest, UnknownTagsAndOverlongRecordsGiveNoPrototype) {
    SwlFileSpec spec;
    spec.symbols = {TestSymbolSpec("good", 4), TestSymbolSpec("strange", 4),
                    TestSymbolSpec("long", 4)};
    // The tag's first byte is not printable, and the warning shows it as '?'.
    spec.symbols[1].tag = std::string("\x01XY ", 4);
    // The directory says the record is shorter than the factory reads.
    spec.symbols[2].length = 4;
    Write("odd.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("odd.swl");
    ASSERT_NE(library, nullptr);

    EXPECT_EQ(library->createObject("strange"), nullptr);
    EXPECT_TRUE(AnyLineContains(LogRecorder::Instance().Take(Log::WARN),
                                "symbol 'strange': unknown tag '?XY '"));

    // "long" is read past its stated length, which logs an error naming both the file and the
    // symbol.
    EXPECT_EQ(library->createObject("long"), nullptr);
    const std::vector<std::string> errors = LogRecorder::Instance().Take(Log::ERROR);
    EXPECT_TRUE(AnyLineContains(errors, "odd.swl, symbol 'long'"));
    // The prototype read too far was destroyed and left its slot empty.
    EXPECT_EQ(AsSwlLibrary(library)->getDirectory().at("long").prototype, nullptr);
    // With no prototype left, only the test holds the library and no memory is counted. The other
    // symbols still create.
    EXPECT_EQ(library->getRefCount(), 1);
    EXPECT_EQ(library->getMemoryUsage(), 0);
    EXPECT_NE(library->createObject("good"), nullptr);
}

TEST_F(SwlLibraryTest, APrototypeIsReadOnceWhileItLivesAndKeepsTheLibrary) {
    SwlFileSpec spec;
    spec.symbols = {TestSymbolSpec("ship", 6, "shipLabel"), TestSymbolSpec("$hidden", 2, "h"),
                    TestSymbolSpec("rock", 3, "r")};
    Write("game.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("game.swl");
    ASSERT_NE(library, nullptr);
    ISwlLibrary* raw = library.get();

    // Both objects come from one "ship" prototype, which is read from the file once.
    IFlashDisplayObject* first = library->createObject("ship");
    IFlashDisplayObject* second = library->createObject("ship");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TestSymbolReads(), 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getName(), "shipLabel");
    EXPECT_EQ(first->getParent(), nullptr);
    // Independent copies.
    first->setPosition(5.0f, 6.0f);
    float x = 0.0f, y = 0.0f;
    second->getPosition(x, y);
    EXPECT_EQ(x, 0.0f);
    // A clone of a moved object starts where it stands and holds the same prototype.
    IFlashDisplayObject* clone = first->asPrototype()->createInstance()->asDisplayObject();
    clone->getPosition(x, y);
    EXPECT_EQ(x, 5.0f);
    IPrototype* prototype = AsSwlLibrary(library)->getDirectory().at("ship").prototype;
    ASSERT_NE(prototype, nullptr);
    // The prototype has three references: the two created objects and the clone.
    EXPECT_EQ(prototype->getRefCount(), 3);
    EXPECT_EQ(dynamic_cast<CPrototype<flashtest::TestLeaf>*>(clone)->getOwner(),
              GCRefOf(dynamic_cast<CPrototypeWeak<flashtest::TestLeaf>*>(prototype)));
    // The prototype points back to the library it was read from.
    EXPECT_EQ(dynamic_cast<CPrototypeWeak<flashtest::TestLeaf>*>(prototype)->getLibrary(), raw);
    EXPECT_EQ(library->getMemoryUsage(), 100 + 9);

    ASSERT_NE(library->createObject("$hidden"), nullptr);
    EXPECT_EQ(library->getMemoryUsage(), 100 + 9 + 100 + 1);
    LogRecorder::Instance().Take(Log::INFO);
    // The "$hidden" prototype is alive too, but only "ship" is listed, with its three objects.
    library->dumpAliveSymbols();
    EXPECT_EQ(LogRecorder::Instance().Take(Log::INFO),
              std::vector<std::string>{"Alive 3 dynamic symbol ship"});

    // The objects alone keep the library: the test lets go of it.
    EXPECT_EQ(raw->getRefCount(), 3);
    // The library has three references: the test's and one for each live prototype, "ship" and
    // "$hidden". The reset leaves the prototypes' two.
    library.reset();
    EXPECT_EQ(raw->getRefCount(), 2);
    // It still reads symbols; the collector's final pass lets it go.
    ASSERT_NE(raw->createObject("rock"), nullptr);
    // "rock" reads a third prototype, which takes its own reference.
    EXPECT_EQ(raw->getRefCount(), 3);
}

TEST_F(SwlLibraryTest, ACollectedPrototypeIsReadAgainAndReleasesTheLibrary) {
    SwlFileSpec spec;
    spec.symbols = {TestSymbolSpec("ship", 6)};
    Write("game.swl", spec);
    boost::intrusive_ptr<ISwlLibrary> library = Open("game.swl");
    ASSERT_NE(library, nullptr);
    IFlashDisplayObject* ship = library->createObject("ship");
    ASSERT_NE(ship, nullptr);
    // The library has two references: the test's and the "ship" prototype's.
    EXPECT_EQ(library->getRefCount(), 2);
    EXPECT_GT(library->getMemoryUsage(), 0);

    // Nothing roots the object: a collection takes it, its prototype and the
    // prototype's hold on the library.
    FlashMarkSweep::collect();
    // entry refers into the directory, so after the next createObject it shows the slot filled
    // again.
    const SwlDirectoryEntry& entry = AsSwlLibrary(library)->getDirectory().at("ship");
    EXPECT_EQ(entry.prototype, nullptr);
    EXPECT_EQ(library->getRefCount(), 1);
    EXPECT_EQ(library->getMemoryUsage(), 0);
    LogRecorder::Instance().Take(Log::INFO);
    library->dumpAliveSymbols();
    EXPECT_TRUE(LogRecorder::Instance().Take(Log::INFO).empty());

    ASSERT_NE(library->createObject("ship"), nullptr);
    // The collected prototype is read from the file a second time.
    EXPECT_EQ(TestSymbolReads(), 2);
    EXPECT_NE(entry.prototype, nullptr);
}

// Every file the writer makes, cut at every length and damaged in each directory
// field, opens to null or to a library whose lookups answer null or a valid
// object; the sanitizers watch the reads.
TEST_F(SwlLibraryTest, TruncatedAndCorruptFilesNeverCrashOrOverrun) {
    // For each version the base file has three symbols, the third under the tag "ZZZZ". Each
    // variant changes one directory field of the base, and version 3 adds two textures and
    // variants of the texture count.
    std::vector<std::pair<std::string, SwlFileSpec>> files;
    for (uint32_t version : {2u, 3u}) {
        SwlFileSpec base;
        base.version = version;
        base.symbols = {TestSymbolSpec("one", 1, "abc"), TestSymbolSpec("two", 2, "padded label"),
                        TestSymbolSpec("three", 3)};
        base.symbols[2].tag = "ZZZZ";
        if (version == 3) {
            base.textures = {"t0.png", "t1.png"};
        }
        const std::string v = "v" + std::to_string(version) + " ";
        files.emplace_back(v + "whole", base);

        // Copies base, applies one change to the copy, and stores it under a name that says what
        // was changed.
        auto variant = [&](const std::string& name, auto change) {
            SwlFileSpec spec = base;
            change(spec);
            files.emplace_back(v + name, spec);
        };
        // Symbol counts run from none, through more than were written, up to the 32-bit maximum.
        for (uint32_t count : {0u, 1u, 2u, 4u, 5u, 1000u, 0x1999999au, 0x7fffffffu, 0xffffffffu}) {
            variant("count " + std::to_string(count),
                    [&](SwlFileSpec& s) { s.symbolCount = count; });
        }
        // Record lengths 0 to 7 are set on the second symbol, and the 16-bit maximum on the first.
        for (uint16_t length = 0; length < 8; ++length) {
            variant("record length " + std::to_string(length),
                    [&](SwlFileSpec& s) { s.symbols[1].recordLength = length; });
        }
        variant("record length 65535", [](SwlFileSpec& s) { s.symbols[0].recordLength = 65535; });
        // Offsets of the first record and lengths of the second run from 0 up to the 32-bit
        // maximum.
        for (uint32_t offset : {0u, 6u, 1000u, 0xfffffffbu, 0xfffffffcu, 0xffffffffu}) {
            variant("offset " + std::to_string(offset),
                    [&](SwlFileSpec& s) { s.symbols[0].offset = offset; });
        }
        for (uint32_t length : {0u, 3u, 1000u, 0xfffffffbu, 0xffffffffu}) {
            variant("length " + std::to_string(length),
                    [&](SwlFileSpec& s) { s.symbols[1].length = length; });
        }
        if (version == 3) {
            for (uint16_t count : {0, 1, 3, 1000, 0xffff}) {
                variant("texture count " + std::to_string(count),
                        [&](SwlFileSpec& s) { s.textureCount = count; });
            }
        }
    }
    SwlFileSpec unknown;
    unknown.version = 0xffffffffu;
    files.emplace_back("unknown version", unknown);

    for (const auto& file : files) {
        const std::vector<uint8_t> bytes = WriteSwl(file.second);
        // Whole files with corrupt fields; every cut of the sound ones.
        const bool whole = file.first.find("whole") != std::string::npos;
        // For a "whole" file the size starts at 0, so every prefix is opened, the empty file
        // included.
        for (size_t size = whole ? 0 : bytes.size(); size <= bytes.size(); ++size) {
            SCOPED_TRACE(file.first + ", " + std::to_string(size) + " bytes");
            Write("fuzz.swl", std::vector<uint8_t>(bytes.begin(), bytes.begin() + size));
            boost::intrusive_ptr<ISwlLibrary> library = Open("fuzz.swl");
            if (!library) {
                continue;
            }
            // The names tried are those written, one never written, the dynamic name and an empty
            // name. Any object made must have a width of 1 to 3, the widths the three symbols were
            // written with, so it came from one of them.
            for (const char* name : {"one", "two", "three", "four", "$dynamic", ""}) {
                IFlashDisplayObject* object = library->createObject(name);
                if (object != nullptr) {
                    EXPECT_GE(TestObjectWidth(object), 1.0f);
                    EXPECT_LE(TestObjectWidth(object), 3.0f);
                }
            }
            library->getMemoryUsage();
            library->dumpAliveSymbols();
            // Nothing roots the objects made here, so the collection frees them and their
            // prototypes' holds. That leaves the test's reference as the only one.
            FlashMarkSweep::collect();
            EXPECT_EQ(library->getRefCount(), 1);
        }
    }
    // Drops the errors and warnings that the damaged files logged.
    LogRecorder::Instance().Clear();
}

}  // namespace
}  // namespace swltest
