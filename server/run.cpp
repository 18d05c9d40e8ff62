// Start-up in order: arguments, settings, the schema, the pool, the listener; then a graceful
// stop on a signal (the listener closes, requests in flight finish, the counts are flushed).
#include "server/run.h"

#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iostream>
#include <thread>

#include "server/config.h"
#include "server/http_server.h"
#include "server/log.h"
#include "server/schema.h"
#include "server/service.h"
#include "server/store.h"

namespace pqs {
namespace {

constexpr const char* kUsage = R"(usage: pitchquiz-services [--config FILE] [--verbose|--quiet]
       pitchquiz-services --help | --version

The online leaderboard, achievements and analytics of Pitch Quiz (API v1 over HTTP/JSON), kept
in PostgreSQL. Settings come from FILE (key = value lines) and then from the environment, which
wins: PITCHQUIZ_SERVICES_LISTEN (HOST:PORT, default 127.0.0.1:8080), _DATABASE_URL (required),
_ORIGINS (allowed web origins, comma-separated), _THREADS, _POOL_SIZE, _RATE_PER_TOKEN,
_RATE_PER_ADDRESS (requests a minute), _MIN_SCORE_INTERVAL_MS, _TRUST_FORWARDED_FOR (true|false).

Exit codes: 0 stopped by SIGTERM or SIGINT; 1 failed while running; 64 the command line is
wrong; 69 the database cannot be reached at start; 78 the settings are wrong.
)";

// Logged whatever the level, since logLine does not consult it; the level is not even set yet when
// arguments are read.
int usageError(const std::string& message) {
  logLine(message + " (see --help)");
  return 64;
}

}  // namespace

int run(int argc, char** argv) {
  std::string configFile;
  bool help = false, version = false, verbose = false, quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") help = true;
    else if (a == "--version") version = true;
    else if (a == "--verbose") verbose = true;
    else if (a == "--quiet") quiet = true;
    else if (a == "--config" || a.rfind("--config=", 0) == 0) {
      if (a == "--config") {
        // The next argument is taken as the file whatever it looks like, so "--config --help"
        // names a file called --help.
        if (++i == argc) return usageError("--config needs a file");
        configFile = argv[i];
      } else {
        configFile = a.substr(9);
      }
      // Catches "--config=" and an empty argument after "--config".
      if (configFile.empty()) return usageError("--config needs a file");
    } else {
      return usageError("unknown argument \"" + a + "\"");
    }
  }
  if (verbose && quiet) return usageError("--verbose and --quiet cannot go together");
  // Acted on only after the whole command line was read, so a wrong argument beside --help still
  // exits with 64.
  if (help) {
    std::cout << kUsage;
    return 0;
  }
  if (version) {
    std::cout << "pitchquiz-services " << PQS_VERSION << " (API v1, schema " << kSchemaVersion << ")\n";
    return 0;
  }
  setLogLevel(verbose ? LogLevel::debug : quiet ? LogLevel::quiet : LogLevel::info);

  std::string error;
  auto config = loadConfig(configFile, error);
  if (!config) {
    logLine(error);
    return 78;
  }

  // The signals are taken by one thread of their own: every other thread blocks them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // A new thread inherits its creator's signal mask, so this must come before the pool, the server
  // and the threads below are made. A thread started earlier could receive SIGTERM with its
  // default action and end the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the peer has closed then fails with an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<Pool> pool;
  try {
    Connection first(config->databaseUrl);
    // The tables must exist before the pool is given prepareStatements, because PostgreSQL checks
    // the tables a statement names when it is prepared.
    ensureSchema(first);
    pool = std::make_unique<Pool>(config->databaseUrl, config->poolSize, prepareStatements);
  } catch (const DatabaseDown& e) {
    logLine("cannot reach the database: " + std::string(e.what()));
    return 69;
  } catch (const std::exception& e) {
    logLine("cannot set up the database: " + std::string(e.what()));
    return 1;
  }

  RateLimiter limiter;
  Routes routes = makeRoutes(*config, *pool, limiter);
  // This is the larger of the two body limits, as one server takes every route; parseObject
  // applies the 64 KiB limit to the smaller bodies.
  HttpServer server({.maxBody = kMaxEventsBody, .readTimeoutSeconds = 10},
                    std::move(routes.handle), std::move(routes.refused));
  std::string bindError;
  const int port = server.bind(config->host, config->port, bindError);
  if (port <= 0) {
    logLine("cannot listen on " + config->host + ":" + std::to_string(config->port) + ": " + bindError);
    return 1;
  }
  logLine("listening on " + config->host + ":" + std::to_string(port));

  // Once a second: the rate limits' counts reach the database, and the ranks' snapshot is made
  // again (by one copy of all).
  std::atomic<bool> stopping{false};
  std::mutex flushMutex;
  std::condition_variable flushWake;
  // An exception leaving a thread's function would end the process, so a database fault is caught
  // here and the next round tries again.
  auto flushOnce = [&] {
    try {
      auto c = pool->take();
      limiter.flush(*c);
      refreshRanks(*c, 1000);
    } catch (const std::exception& e) {
      if (logs(LogLevel::debug)) logLine("rate counts or ranks not written: " + std::string(e.what()));
    }
  };
  std::thread flusher([&] {
    std::unique_lock lock(flushMutex);
    while (!stopping) {
      // The lock is held only around the wait, so setting `stopping` does not wait for the
      // database. A stop during the wait ends it at once, and one more flush runs before the loop
      // tests the flag.
      flushWake.wait_for(lock, std::chrono::seconds(1), [&] { return stopping.load(); });
      lock.unlock();
      flushOnce();
      lock.lock();
    }
  });
  std::thread signals([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    // When `stopping` is already set, the signal is the one run sends itself to release this
    // thread, and there is nothing left to stop.
    if (sig != 0 && !stopping) {
      logLine(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + ": finishing the requests in flight");
      server.stop();
    }
  });

  // Blocks while serving; the shutdown steps below begin once it returns.
  server.listen();
  {
    // Set under the mutex so that the flusher cannot test the flag, miss the notification and then
    // sleep out its second.
    std::lock_guard lock(flushMutex);
    stopping = true;
  }
  flushWake.notify_all();
  flusher.join();
  // The signal thread waits for a signal it may never get now: send it one.
  pthread_kill(signals.native_handle(), SIGTERM);
  // Both threads use run's locals by reference and must have ended before it returns; destroying
  // an unjoined std::thread would also terminate the process.
  signals.join();
  logLine("stopped");
  return 0;
}

}  // namespace pqs
