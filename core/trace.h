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

// How much a log line matters to the player. The headless trace keeps every line whatever its
// level; the window prints those at or above the level asked for (by default warnings).
enum class LogLevel { error, warning, info };

// One line of the engine's debug log, at the ordinary information level: development traces,
// the services' own lines.
void logInfo(std::string_view line);
// Something the player should hear of: a file kept aside, a picture left blank, no sound.
void logWarning(std::string_view line);
// Something lost: a save, an event or a result that cannot be kept.
void logError(std::string_view line);
// The level of the log line being reported, for a sink that sorts them.
LogLevel currentLogLevel();

}  // namespace core
