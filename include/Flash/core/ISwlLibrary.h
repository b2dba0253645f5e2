// ISwlLibrary: one opened SWL library of animation symbols, and the directory entry
// of one of its symbols.
//
// A library lives by its reference count alone (it is never registered with the
// display-object collector): the registry record that opened it holds one
// reference, and every prototype read from it holds another, so that the library
// outlives every object made from its symbols.
//
// The virtual operations are declared in their fixed slot order: do not reorder.
// Main thread only. Depends on IGCRef and the display interfaces.
#pragma once

#include <cstdint>
#include <string>

#include "Flash/core/IGCRef.h"

class IPrototype;
class IFlashDisplayObject;

// Where a symbol's data stands in the file, and its prototype while one lives.
struct SwlDirectoryEntry {
    uint32_t dataOffset = 0;
    uint32_t dataLength = 0;
    // The memory the symbol's prototype holds; 0 until the symbol is read.
    int32_t memoryUsage = 0;
    // Not counted: the prototype writes itself here when it is built and null here
    // when it is destroyed.
    IPrototype* prototype = nullptr;
};

class ISwlLibrary : public IGCRef {
public:
    // A new display object made from the symbol's prototype (registered with the
    // collector, no parent); null for a name the library lacks or a symbol that
    // cannot be read.
    virtual IFlashDisplayObject* createObject(const std::string& name) = 0;
    virtual bool hasSymbol(const std::string& name) = 0;
    // The summed memory of the symbols whose prototypes are alive.
    virtual int getMemoryUsage() = 0;
    // Logs "Alive <count> dynamic symbol <name>" for every live prototype whose
    // name does not begin with '$', in name order.
    virtual void dumpAliveSymbols() = 0;
    virtual ~ISwlLibrary() = default;
};
