// A factory of objects by type name, each built from a set of named values: the
// controller factory that scripts reach as "controlFactory".
//
// Filled at start-up and read afterwards, on the main thread; no lock.
// Depends on VariableSet and IController.
#pragma once

#include <map>
#include <string>

#include "Core/IController.h"
#include "Core/VariableSet.h"

template <class T, class Key>
class VarlistObjectFactory {
public:
    typedef T* (*Creator)(VariableSet& variables);

    // Files the creator under the name when the name has none yet; the first
    // registration of a name stays.
    bool Register(const Key& name, Creator creator) {
        if (!creator) {
            return false;
        }
        return _creators.emplace(name, creator).second;
    }

    // A new object from the creator of exactly that name, or null without one.
    T* Create(Key name, VariableSet& variables) const {
        const typename std::map<Key, Creator>::const_iterator it = _creators.find(name);
        return it == _creators.end() ? NULL : it->second(variables);
    }

private:
    std::map<Key, Creator> _creators;
};

typedef VarlistObjectFactory<IController, std::string> ControllerFactory;

namespace Core {
// The engine's controller factory (Lua "controlFactory").
ControllerFactory& GetControllerFactory();
}  // namespace Core
