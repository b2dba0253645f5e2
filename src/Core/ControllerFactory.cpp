// The engine's controller factory.
#include "Core/VarlistObjectFactory.h"

namespace Core {

ControllerFactory& GetControllerFactory() {
    static ControllerFactory factory;
    return factory;
}

}  // namespace Core
