/*
 * Picks, before Qt starts, the values for QT_QPA_PLATFORM and QT_IM_MODULE. applySessionSettings
 * reads the process environment and asks queryRunningServices only when QT_IM_MODULE is unset. It
 * passes both to chooseSessionSettings and writes back only the non-empty choices.
 * queryRunningServices looks for a live IBus daemon through its per-display files, then asks an
 * existing session bus which IBus and Fcitx names have an owner. chooseSessionSettings reads
 * nothing but its arguments.
 */
#include "toolkit/qt/desktop_session.h"

#include <dbus/dbus.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace tk::qt {

namespace {

// Qt's input context plugins for the two frameworks.
constexpr char kIbusModule[] = "ibus";
constexpr char kFcitxModule[] = "fcitx";
// Try X11 first; Wayland only when no X server answers after all.
constexpr char kX11First[] = "xcb;wayland";

constexpr const char* kIbusNames[] = {"org.freedesktop.IBus", "org.freedesktop.portal.IBus"};
constexpr const char* kFcitxNames[] = {"org.fcitx.Fcitx5", "org.fcitx.Fcitx",
                                       "org.freedesktop.portal.Fcitx"};
// A bus that does not answer must not hold up the start.
constexpr int kBusTimeoutMs = 300;

bool isSet(const std::optional<std::string>& value) { return value && !value->empty(); }

// The framework a variable names ("@im=fcitx5", "ibus", ...), if any.
std::string frameworkNamed(const std::optional<std::string>& value) {
    if (!value) return {};
    // Fcitx is tested first, so a value naming both gives "fcitx". A substring match also makes
    // "@im=fcitx5" give "fcitx".
    if (value->find("fcitx") != std::string::npos) return kFcitxModule;
    if (value->find("ibus") != std::string::npos) return kIbusModule;
    return {};
}

// IBus keeps its own bus and writes where it is into a file per display:
// it runs when such a file names a live daemon.
bool ibusDaemonRunning(const Environment& environment) {
    // A set IBUS_ADDRESS counts as a running daemon without any file being read.
    if (isSet(environment("IBUS_ADDRESS"))) return true;
    std::filesystem::path folder;
    if (const auto config = environment("XDG_CONFIG_HOME"); isSet(config)) {
        folder = *config;
    } else if (const auto home = environment("HOME"); isSet(home)) {
        folder = std::filesystem::path(*home) / ".config";
    } else {
        return false;
    }
    std::error_code error;
    // A missing ibus/bus folder only sets error and leaves the loop empty, so the result is false.
    for (const auto& entry : std::filesystem::directory_iterator(folder / "ibus" / "bus", error)) {
        std::ifstream file(entry.path());
        std::string line;
        while (std::getline(file, line)) {
            constexpr std::string_view kPid = "IBUS_DAEMON_PID=";
            if (line.starts_with(kPid)) {
                const long pid = std::strtol(line.c_str() + kPid.size(), nullptr, 10);
                // Signal 0 sends nothing and only tests that the process exists and may be
                // signalled. A pid that does not parse gives 0 and is skipped.
                if (pid > 0 && kill(pid_t(pid), 0) == 0) return true;
            }
        }
    }
    return false;
}

bool running(const RunningServices& services, const std::string& framework) {
    // Any name other than "ibus" reads the Fcitx flag; frameworkNamed returns only these two or
    // empty.
    return framework == kIbusModule ? services.ibus : services.fcitx;
}

}  // namespace

SessionSettings chooseSessionSettings(const Environment& environment,
                                      const RunningServices& services) {
    SessionSettings settings;
    // The platform is chosen only when the user has not set one and an X display is named.
    if (!isSet(environment("QT_QPA_PLATFORM")) && isSet(environment("DISPLAY"))) {
        settings.platform = kX11First;
    }
    // With inputMethod left empty, the user's QT_IM_MODULE stays as it is.
    if (isSet(environment("QT_IM_MODULE"))) return settings;

    std::string named = frameworkNamed(environment("XMODIFIERS"));
    if (named.empty()) named = frameworkNamed(environment("GTK_IM_MODULE"));
    // The named framework is kept when the bus could not be asked or it is running. Otherwise a
    // running Fcitx comes before IBus, and the named one is used if neither runs. Example:
    // XMODIFIERS "@im=ibus" on a reachable bus with only Fcitx owned gives "fcitx".
    if (!named.empty() && (!services.reachable || running(services, named))) {
        settings.inputMethod = named;
    } else if (services.fcitx) {
        settings.inputMethod = kFcitxModule;
    } else if (services.ibus) {
        settings.inputMethod = kIbusModule;
    } else {
        settings.inputMethod = named;
    }
    return settings;
}

RunningServices queryRunningServices(const Environment& environment) {
    RunningServices services;
    services.ibus = ibusDaemonRunning(environment);
    // Only a bus that exists already: libdbus would otherwise launch one.
    std::string address = environment("DBUS_SESSION_BUS_ADDRESS").value_or("");
    // Without an address, the default socket under XDG_RUNTIME_DIR is used only when it already
    // exists as a socket.
    if (address.empty()) {
        const auto runtime = environment("XDG_RUNTIME_DIR");
        std::error_code error;
        if (!isSet(runtime) || !std::filesystem::is_socket(*runtime + "/bus", error)) {
            return services;
        }
        address = "unix:path=" + *runtime + "/bus";
    }
    DBusError error;
    dbus_error_init(&error);
    // The deleter closes and releases the private connection on every return path below.
    const std::unique_ptr<DBusConnection, void (*)(DBusConnection*)> connection(
        dbus_connection_open_private(address.c_str(), &error), [](DBusConnection* c) {
            dbus_connection_close(c);
            dbus_connection_unref(c);
        });
    dbus_error_free(&error);
    // Registering sends the bus its Hello, which must come before any method call on the bus.
    if (!connection || !dbus_bus_register(connection.get(), &error)) {
        dbus_error_free(&error);
        return services;
    }
    // Otherwise a dropped connection would make libdbus end the whole process.
    dbus_connection_set_exit_on_disconnect(connection.get(), false);

    const auto hasOwner = [&](const char* name) {
        DBusMessage* call =
            dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                         "org.freedesktop.DBus", "NameHasOwner");
        if (!call) return false;
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        // On a timeout or an error the reply is null, so owned stays false.
        DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection.get(), call,
                                                                       kBusTimeoutMs, &error);
        dbus_message_unref(call);
        dbus_bool_t owned = false;
        if (reply) {
            dbus_message_get_args(reply, &error, DBUS_TYPE_BOOLEAN, &owned, DBUS_TYPE_INVALID);
            dbus_message_unref(reply);
        }
        dbus_error_free(&error);
        return bool(owned);
    };
    services.reachable = true;
    // The || stops asking once a name is owned. ibus may already be true from the daemon check.
    for (const char* name : kIbusNames) services.ibus = services.ibus || hasOwner(name);
    for (const char* name : kFcitxNames) services.fcitx = services.fcitx || hasOwner(name);
    return services;
}

void applySessionSettings() {
    const Environment environment = [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
    // The bus is asked only when the choice depends on it.
    RunningServices services;
    // When QT_IM_MODULE is set, services keeps its defaults, which the chooser never reads because
    // it returns first.
    if (!isSet(environment("QT_IM_MODULE"))) services = queryRunningServices(environment);
    const SessionSettings settings = chooseSessionSettings(environment, services);
    if (!settings.platform.empty()) setenv("QT_QPA_PLATFORM", settings.platform.c_str(), 1);
    if (!settings.inputMethod.empty()) setenv("QT_IM_MODULE", settings.inputMethod.c_str(), 1);
}

}  // namespace tk::qt
