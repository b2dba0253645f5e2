#include "Flash/swl/SwlSymbolFactories.h"

#include "Flash/swl/SwlMovieClipSymbol.h"
#include "Flash/swl/SwlRasterSymbol.h"

SwlSymbolFactoryMap& Swl2SymbolFactories() {
    static SwlSymbolFactoryMap factories = {{"RAST", &ReadSwl2RasterSymbol},
                                            {"MS  ", &ReadSwl2MovieClipSymbol}};
    return factories;
}

SwlSymbolFactoryMap& Swl3SymbolFactories() {
    static SwlSymbolFactoryMap factories = {{"RAST", &ReadSwl3RasterSymbol},
                                            {"MS  ", &ReadSwl3MovieClipSymbol}};
    return factories;
}
