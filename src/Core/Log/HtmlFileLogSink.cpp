/*
 * Writes log entries as an HTML page. The constructor queues the page head and gives the base sink
 * the closing tags as its end text. Each Write builds one font element: its colour comes from the
 * severity, followed by a time stamp and the escaped text, and the element is queued like any
 * other line.
 */
#include "Core/LogSinks.h"
#include "LogTime.h"
#include "Utils/Checks.h"

namespace Log {

namespace {

// Font attributes by severity: the colour is the only sign of the severity.
const char* const fontAttributes[] = {
    "face='Verdana' size='1' color='DarkGrey'",
    "face='Verdana' size='1' color='Green'",
    "face='Verdana' size='1' color='Orange'",
    "face='Verdana' size='1' color='Red'",
    "face='Verdana' size='1' color='Yellow' style='background-color:Red'",
};

// Out-of-range severities fail the assertion and then get empty attributes, which leaves a plain
// "<font >" element.
const char* FontAttributes(Severity severity) {
    Assert(severity >= DEBUG && severity <= FATAL);
    if (severity < DEBUG || severity > FATAL) {
        return "";
    }
    return fontAttributes[severity];
}

}  // namespace

HtmlFileLogSink::HtmlFileLogSink(const std::string& path, bool rewrite)
    : TextFileLogSink(path, rewrite, "</body></html>") {
    Queue(PageHead());
}

// Built once, on the first call, and shared by every sink.
const std::string& HtmlFileLogSink::PageHead() {
    static const std::string head =
        "<html><head>\n"
        "<meta http-equiv='Content-Type' content='text/html; charset=utf-8'>"
        "<title>Log File</title>\n"
        "</head><body bgcolor='cornsilk'>\n"
        "<b><font face='Verdana' size='3' color='DarkBlue'>Log file</font></b><br/>\n";
    return head;
}

// Text with none of the five special characters skips the loop. The reserve allows a quarter extra
// for the longer entities, and newlines become line breaks so that multi-line messages keep their
// lines in the page.
std::string HtmlFileLogSink::Escape(const std::string& text) {
    if (text.find_first_of("<>&\"\n") == std::string::npos) {
        return text;
    }
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 4);
    for (char c : text) {
        switch (c) {
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '&':
                escaped += "&amp;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\n':
                escaped += "<br/>";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

void HtmlFileLogSink::Write(Severity severity, const std::string& text) {
    std::string entry = "<font ";
    entry += FontAttributes(severity);
    entry += '>';
    // The stamp lands in the page as HTML text, so its angle brackets are written as entities.
    entry += LocalTimeStamp("&lt;%d.%m.%Y - %H:%M:%S&gt; ");
    entry += Escape(text);
    entry += "</font><br/>\n";
    Queue(std::move(entry));
}

}  // namespace Log
