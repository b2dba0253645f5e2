#include "Flash/swl/SwlSymbolFactories.h"

#include "Flash/swl/SwlMovieClipSymbol.h"

SwlSymbolFactoryMap& Swl2SymbolFactories() {
    static SwlSymbolFactoryMap factories = {{"MS  ", &ReadSwl2MovieClipSymbol}};
    return factories;
}

SwlSymbolFactoryMap& Swl3SymbolFactories() {
    static SwlSymbolFactoryMap factories = {{"MS  ", &ReadSwl3MovieClipSymbol}};
    return factories;
}
