#pragma once

namespace db {

// Rolls back and closes every connection of the program, then stops the database engine that
// runs in this process and the client's own threads. Without it the process can end while one of
// those threads still runs: the engine's library is unloaded at exit under it, and the program
// dies with a crash instead of its status. Call it on every way out of main, after the last use
// of a connection; nothing of the database client may be used afterwards.
void ShutdownEngine();

// Keeps the embedded engine's library loaded until the process ends. The client library unloads
// it once nothing uses it (at the latest when the engine is shut down), and a thread of a backup
// service that failed can still be ending then: it would run on in memory no longer mapped.
void KeepEngineLoaded();

// Calls ShutdownEngine when the scope that holds it ends, however it ends.
class EngineShutdownAtExit {
public:
    EngineShutdownAtExit() = default;
    ~EngineShutdownAtExit() { ShutdownEngine(); }
    EngineShutdownAtExit(const EngineShutdownAtExit &) = delete;
    EngineShutdownAtExit &operator=(const EngineShutdownAtExit &) = delete;
};

} // namespace db
