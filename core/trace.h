#pragma once
// The debug log and the event trace. Game code writes log lines; backends and the runtime report
// what happens (store writes, scene loads, sounds, ad calls...) as trace events. The app decides
// where both go: the headless driver prints them as "<t> <kind> <text>", the window build sends
// log lines to stderr.
#include <functional>
#include <string>
#include <string_view>

namespace core {

using TraceSink = std::function<void(std::string_view kind, std::string_view text)>;

// Installs the sink (an empty function drops everything). Not thread-safe: set it at start-up.
void setTraceSink(TraceSink sink);

// Reports one event. Called on the main thread only.
void trace(std::string_view kind, std::string_view text);

// One line of the engine's debug log, at the ordinary information level.
void logInfo(std::string_view line);

}  // namespace core
