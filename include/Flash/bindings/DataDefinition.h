// The readers of Flash source lists: XML files that name SWL libraries, each by the
// file it lives in and the name scripts address it by.
//
//   <sources>
//       <source file="ui/menu" path="menu"/>
//   </sources>
//
// The root's name is not checked; its "source" children carry the attributes
// "file" (the library file without ".swl") and "path" (the library name), both
// required and both attributes. Every format error is a Halt check
// (DataDefinitionHalt); reading then goes on with the field left empty, and such a
// source is still listed.
// Main thread only. Depends on RefCounter, the XML helpers and the checks.
#pragma once

#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "RefCounter.h"
#include "Utils/Xml.h"

// Reports a format error of a data-definition file as a Halt check.
void DataDefinitionHalt(const std::string& message);

class FlashSource : public RefCounter {
public:
    using Ptr = boost::intrusive_ptr<FlashSource>;

    // Reads one "source" element.
    static Ptr create(const Xml::Element* element);

    const std::string& file() const { return _file; }
    const std::string& path() const { return _path; }

private:
    std::string _file;
    std::string _path;
};

class FlashSourcesScheme : public RefCounter {
public:
    using Ptr = boost::intrusive_ptr<FlashSourcesScheme>;

    // Reads a list from its root element.
    static Ptr create(const Xml::Element* element);

    int getCount() const { return static_cast<int>(_sources.size()); }
    // The source at a 0-based index below getCount (a failed check and null
    // otherwise).
    FlashSource::Ptr getSource(int index) const;

private:
    std::vector<FlashSource::Ptr> _sources;
};
