#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class XidLoadedEvent;

// The process-wide start of the game's services in one fixed order, the timing of its load stages,
// named debug timers, and the relogin path after unrecoverable server errors.
class Game {
public:
    // Wall-clock time as seconds and microseconds.
    struct Timeval {
        int64_t seconds = 0;
        int32_t microseconds = 0;
    };

    struct _KD_DEBUG_TS {
        Timeval start;
        float total = 0;
        int32_t count = 0;
    };

    static constexpr int kMaxLoadStages = 20;

    static void Init();

    static double GetDateInMilliseconds();
    static void SetAppLaunchTime(double milliseconds);
    static double GetAppLaunchTime();
    static std::string GetAppVersion();
    static unsigned GetAppVersionCode();

    static void kd_debug_ts_start(const std::string& name);
    static void kd_debug_ts_end(const std::string& name);
    static void kd_debug_ts_fireTracking();
    static std::string kd_debug_ts_print();
    static const std::map<std::string, _KD_DEBUG_TS>& DebugTimers();

    // Member only so that the event bus can call it; it keeps nothing.
    void OnXidLoadedEvent(XidLoadedEvent* event);
    static void ShowMultipleLoginError();
    static void OnUnrecoverableError(void* unused);
    static void DoRelogin();

    static int GetLoadSize() { return LoadSize; }
    static const char* GetLoadName(int index);
    static int64_t GetLoadTime(int index);

    // Tests: the wall clock the timers and stages read (null: the real one), and a fresh process.
    static void SetClock(std::function<Timeval()> clock);
    static void Reset();

private:
    static Timeval Now();
    static void RecordStage(const char* name);
    static void ReportStages();

    static const char** LoadNames;
    static int64_t* LoadTimes;
    static int32_t LoadSize;
    static Timeval LoadLastTime;
};
