#include "Flash/swl/SwlSymbolFactories.h"

SwlSymbolFactoryMap& Swl2SymbolFactories() {
    static SwlSymbolFactoryMap factories;
    return factories;
}

SwlSymbolFactoryMap& Swl3SymbolFactories() {
    static SwlSymbolFactoryMap factories;
    return factories;
}
