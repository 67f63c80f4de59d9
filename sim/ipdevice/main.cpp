// ipdevice-sim: one video server in its installation state, on its own
// network interface (inside a network namespace); see --help.
#include "common/program_options.h"
#include "sim/console/stdin_console.h"
#include "sim/ipdevice/ip_device_simulator.h"

#include <QCoreApplication>

#include <cstdio>

// Fills an IpDeviceOptions from the command line, starts the device and leaves the rest to the
// console loop. A device that cannot start ends the program with exit code 1 and its reason on
// stderr.
int main(int argc, char **argv)
{
    vestra::ProgramOptions parser(
        QStringLiteral("ipdevice-sim"),
        QStringLiteral("usage: ipdevice-sim --interface NAME --ftp-root FOLDER [OPTION ...]\n"
                       "A simulated video server for the installer. Run it inside a network "
                       "namespace: it broadcasts and changes its interface's address.\n")
            + vestra::IpDeviceSimulator::kHelp);
    const QCommandLineOption interface({QStringLiteral("i"), QStringLiteral("interface")},
                                       QStringLiteral("The device's interface."),
                                       QStringLiteral("name"));
    // The part after the last dash is also sent as the second text of a search reply, so the
    // dashes matter.
    const QCommandLineOption host_name(QStringLiteral("host-name"),
                                       QStringLiteral("model-brand-version."),
                                       QStringLiteral("text"), QStringLiteral("IP3133-ACME-0101"));
    const QCommandLineOption address(QStringLiteral("address"),
                                     QStringLiteral("Start with this address instead of none."),
                                     QStringLiteral("ip"));
    // Applies to whichever address the device takes, be it from --address, an ack command or an
    // echo request.
    const QCommandLineOption prefix(QStringLiteral("prefix"),
                                    QStringLiteral("Prefix length of its addresses."),
                                    QStringLiteral("bits"), QStringLiteral("24"));
    const QCommandLineOption ftp_root(QStringLiteral("ftp-root"),
                                      QStringLiteral("Folder with its config.ini."),
                                      QStringLiteral("folder"));
    const QCommandLineOption restart(QStringLiteral("restart-ms"),
                                     QStringLiteral("Silence after an upload."),
                                     QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption ftp_password(QStringLiteral("ftp-password"),
                                          QStringLiteral("Root's FTP password instead of the "
                                                         "factory one."),
                                          QStringLiteral("text"));
    // The parser knows only what is added here, so a new option must join this list as well as be
    // read below.
    for (const QCommandLineOption &option :
         {interface, host_name, address, prefix, ftp_root, restart, ftp_password})
        parser.add(option);
    // Works on the raw arguments, ahead of QCoreApplication, which may remove ones meant for
    // itself. Option values are read only after this call.
    parser.process(argc, argv);
    QCoreApplication app(argc, argv);

    vestra::IpDeviceOptions options;
    options.interface = parser.value(interface);
    options.host_name = parser.value(host_name).toLatin1();
    // Left unset when the option is absent, which means the installation state. The check below
    // tells this apart from an option whose text did not parse.
    if (parser.is_set(address))
        options.address = vestra::parse_ipv4(parser.value(address));
    options.prefix_length = parser.value(prefix).toInt();
    options.ftp_root = parser.value(ftp_root);
    options.restart_ms = parser.value(restart).toInt();
    // Empty when not given, which makes start() use the password derived from the MAC.
    options.ftp_password = parser.value(ftp_password);
    if (options.interface.isEmpty() || options.ftp_root.isEmpty()
        || (parser.is_set(address) && !options.address))
        parser.fail(QStringLiteral("--interface and --ftp-root are needed; --address takes a "
                                   "dotted address"));

    vestra::IpDeviceSimulator device(options);
    // Connected before start() so that the lines traced during startup are printed too.
    QObject::connect(&device, &vestra::IpDeviceSimulator::trace, &vestra::print_line);
    QString error;
    if (!device.start(&error)) {
        std::fprintf(stderr, "ipdevice-sim: %s\n", qPrintable(error));
        return 1;
    }
    // The lambdas hold the device by reference, which is valid as it lives until main() returns.
    // Declared after app, it is destroyed first, and its destructor stops the FTP server.
    vestra::run_stdin_console(app, {[&device](const QString &line) { return device.execute(line); },
                                    [&device] { return device.quit_requested(); }});
}
