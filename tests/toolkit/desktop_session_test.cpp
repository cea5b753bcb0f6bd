// The settings the program gives itself before Qt starts: X11 wherever an X
// server may answer, and the input method framework that is running.

#include "toolkit/qt/desktop_session.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using tk::qt::chooseSessionSettings;
using tk::qt::queryRunningServices;
using tk::qt::RunningServices;
using tk::qt::SessionSettings;

// The lambda holds its own copy of the map, so the lookup stays valid after the caller's map is
// gone. A name missing from the map gives nullopt. A name mapped to "" gives an empty string, and
// the platform cases treat that as unset all the same.
tk::qt::Environment fakeEnvironment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        const auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

// One row of the table: a label printed on failure, the variables the fake environment answers,
// what the bus query is taken to report, and the settings expected back.
struct Case {
    const char* what;
    std::map<std::string, std::string> environment;
    RunningServices services;
    SessionSettings expected;
};

// The three flags read as bus reached, IBus name found and Fcitx name found, as the expected
// results of the cases using them show. kNoBus means no bus could be asked at all.
constexpr RunningServices kNoBus{};
constexpr RunningServices kBusNothing{true, false, false};
constexpr RunningServices kBusIbus{true, true, false};
// Fcitx 5 answers to the IBus names as well.
constexpr RunningServices kBusFcitx{true, true, true};

// Each expected pair is the platform string followed by the input method module, and "" means
// nothing is set. For example, XMODIFIERS "@im=ibus" with kBusFcitx gives "ibus", because Fcitx
// also answers to the IBus names. "@im=fcitx" with only IBus running gives "ibus", because the
// running one wins over the name.
TEST(DesktopSession, ChoosesPlatformAndInputMethod) {
    const Case cases[] = {
        {"X display: X11 first, Wayland only if it does not answer",
         {{"DISPLAY", ":0"}},
         kBusNothing,
         {"xcb;wayland", ""}},
        {"Wayland only: left to Qt", {{"WAYLAND_DISPLAY", "wayland-0"}}, kBusNothing, {"", ""}},
        {"XWayland under a Wayland session",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         kBusNothing,
         {"xcb;wayland", ""}},
        {"the user's platform is kept",
         {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         kBusNothing,
         {"", ""}},
        {"an empty platform counts as unset",
         {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         kBusNothing,
         {"xcb;wayland", ""}},
        {"the user's input method is kept", {{"QT_IM_MODULE", "ibus"}}, kBusFcitx, {"", ""}},
        {"running IBus", {}, kBusIbus, {"", "ibus"}},
        {"running Fcitx 5", {}, kBusFcitx, {"", "fcitx"}},
        {"nothing running, nothing named", {}, kBusNothing, {"", ""}},
        {"XMODIFIERS names Fcitx 5", {{"XMODIFIERS", "@im=fcitx5"}}, kBusFcitx, {"", "fcitx"}},
        {"XMODIFIERS names IBus while Fcitx runs with its IBus names",
         {{"XMODIFIERS", "@im=ibus"}},
         kBusFcitx,
         {"", "ibus"}},
        {"GTK_IM_MODULE names IBus", {{"GTK_IM_MODULE", "ibus"}}, kBusIbus, {"", "ibus"}},
        {"named but not running: the running one wins",
         {{"XMODIFIERS", "@im=fcitx"}},
         kBusIbus,
         {"", "ibus"}},
        {"named, no bus to ask: trust the name",
         {{"GTK_IM_MODULE", "fcitx"}},
         kNoBus,
         {"", "fcitx"}},
        {"named, nothing running on a bus that answers",
         {{"XMODIFIERS", "@im=ibus"}},
         kBusNothing,
         {"", "ibus"}},
        {"an unknown framework is no choice", {{"XMODIFIERS", "@im=kime"}}, kBusNothing, {"", ""}},
    };
    // Each case gets its own fake environment, and c.what labels any failure so a broken row can
    // be found in the table.
    for (const Case& c : cases) {
        EXPECT_EQ(chooseSessionSettings(fakeEnvironment(c.environment), c.services), c.expected)
            << c.what;
    }
}

// Owns a unique directory made by mkdtemp and deletes it, with everything the test wrote inside
// it, when the object goes out of scope.
class TempFolder {
  public:
    TempFolder() {
        // This must be a writable array, because mkdtemp overwrites the trailing XXXXXX in place.
        // path_ copies the result before the array goes out of scope.
        char pattern[] = "/tmp/skyjump-session-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// IBus keeps its own bus: its daemon is found through the address file it writes.
TEST(DesktopSession, FindsIbusByItsAddressFile) {
    TempFolder home;
    const auto bus = home.path() / ".config" / "ibus" / "bus";
    std::filesystem::create_directories(bus);
    // Only HOME is given, so IBUS_ADDRESS is absent and the address files under HOME are the only
    // source.
    const auto environment = fakeEnvironment({{"HOME", home.path()}});

    // The bus directory exists but is still empty.
    EXPECT_FALSE(queryRunningServices(environment).ibus) << "no address file";

    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the next query. The PID it names is one the test expects no live process to hold.
    std::ofstream(bus / "machine-unix-0")
        << "IBUS_ADDRESS=unix:abstract=/x\nIBUS_DAEMON_PID=" << 0x7ffffff0 << "\n";
    EXPECT_FALSE(queryRunningServices(environment).ibus) << "a daemon that is gone";

    // The test's own PID is surely alive. A second file naming it makes ibus true even though the
    // stale file is still there.
    std::ofstream(bus / "machine-unix-1")
        << "IBUS_ADDRESS=unix:abstract=/x\nIBUS_DAEMON_PID=" << getpid() << "\n";
    EXPECT_TRUE(queryRunningServices(environment).ibus) << "a live daemon";

    // IBUS_ADDRESS alone counts as a running IBus, with no HOME and no address file.
    EXPECT_TRUE(queryRunningServices(fakeEnvironment({{"IBUS_ADDRESS", "unix:path=/x"}})).ibus);
}

// XDG_RUNTIME_DIR points at an empty folder, and there is no DBUS_SESSION_BUS_ADDRESS. The query
// must then report no bus rather than start one.
TEST(DesktopSession, NeverStartsABus) {
    // No address and no socket: nothing is asked, nothing is launched.
    TempFolder runtime;
    const auto services =
        queryRunningServices(fakeEnvironment({{"XDG_RUNTIME_DIR", runtime.path()}}));
    EXPECT_FALSE(services.reachable);
    EXPECT_FALSE(services.fcitx);
}

// A private session bus on which a name is owned, as Fcitx 5 owns its own.
TEST(DesktopSession, AsksTheSessionBus) {
    // exec replaces the shell with dbus-daemon, so the child popen reads from is the daemon
    // itself. It prints its address and then its PID, one per line, in that order.
    FILE* daemon =
        popen("exec dbus-daemon --session --nofork --print-address=1 --print-pid=1", "r");
    ASSERT_NE(daemon, nullptr);
    char line[512] = {};
    ASSERT_NE(fgets(line, sizeof line, daemon), nullptr) << "dbus-daemon did not start";
    std::string address(line);
    // Strips the trailing newline so the address can be passed to libdbus.
    address.erase(address.find_last_not_of("\n") + 1);
    char pidLine[32] = {};
    ASSERT_NE(fgets(pidLine, sizeof pidLine, daemon), nullptr);
    const pid_t daemonPid = pid_t(std::strtol(pidLine, nullptr, 10));
    const auto environment = fakeEnvironment({{"DBUS_SESSION_BUS_ADDRESS", address}});

    // No name is owned on the fresh bus yet, so Fcitx must not be found.
    EXPECT_EQ(queryRunningServices(environment).fcitx, false);

    DBusError error;
    dbus_error_init(&error);
    // A private connection is used, so it must be closed before its last unref. The two calls at
    // the end of the test keep that order.
    DBusConnection* owner = dbus_connection_open_private(address.c_str(), &error);
    ASSERT_NE(owner, nullptr);
    // Registering gives the connection its unique name. Requesting a well-known name needs that to
    // have happened first.
    ASSERT_TRUE(dbus_bus_register(owner, &error));
    ASSERT_EQ(dbus_bus_request_name(owner, "org.fcitx.Fcitx5", 0, &error),
              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);
    const RunningServices services = queryRunningServices(environment);
    EXPECT_TRUE(services.reachable);
    EXPECT_TRUE(services.fcitx);
    dbus_connection_close(owner);
    dbus_connection_unref(owner);

    // The PID read earlier is the daemon's own because of the exec. pclose then waits for it to
    // exit.
    kill(daemonPid, SIGTERM);
    pclose(daemon);
}

}  // namespace
