/*
 * Maps four-character symbol tags to their reader functions, with one table for the Swl2 readers
 * and one for the Swl3 readers. Each table is a function-local static that is built on first call,
 * and callers get a mutable reference to it.
 */
#include "Flash/swl/SwlSymbolFactories.h"

#include "Flash/swl/SwlMovieClipSymbol.h"
#include "Flash/swl/SwlRasterSymbol.h"
#include "Flash/swl/SwlTextSymbol.h"

SwlSymbolFactoryMap& Swl2SymbolFactories() {
    // The tag "MS  " ends in two spaces, so every key is four characters long.
    static SwlSymbolFactoryMap factories = {{"RAST", &ReadSwl2RasterSymbol},
                                            {"MS  ", &ReadSwl2MovieClipSymbol},
                                            {"TEXT", &ReadSwl2TextSymbol}};
    return factories;
}

SwlSymbolFactoryMap& Swl3SymbolFactories() {
    static SwlSymbolFactoryMap factories = {{"RAST", &ReadSwl3RasterSymbol},
                                            {"MS  ", &ReadSwl3MovieClipSymbol},
                                            {"TEXT", &ReadSwl3TextSymbol}};
    return factories;
}
