#include "features/auto_launch/domain/macos_launch_agent_auto_launcher.h"

#include "core/binaries/tool_process_runner.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/files/durable_file.h"
#include "core/utils/files/worker.h"
#include "features/auto_launch/domain/auto_launch_identifier.h"
#include "features/auto_launch/domain/launch_agent_plist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

namespace korvel {

namespace {

constexpr std::chrono::seconds kLaunchAgentToolLimit{15};

[[noreturn]] void failLaunchAgentTool(const QString& program, const QStringList& arguments,
                                      const ToolRunResult& result)
{
    const QString message = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ")
        + QString::fromUtf8(result.standardError).trimmed() + QStringLiteral(" (exit code ")
        + QString::number(result.exitCode) + QLatin1Char(')');
    throw std::runtime_error(message.toStdString());
}

QCoro::Task<ToolRunResult> runLaunchAgentTool(std::shared_ptr<ToolProcessRunner> runner, QString program,
                                              QStringList arguments)
{
    auto running = runner->run(program, arguments, kLaunchAgentToolLimit);
    ToolRunResult result = co_await std::move(running);
    if (result.outcome != ToolRunResult::Outcome::finished || result.exitCode != 0)
        failLaunchAgentTool(program, arguments, result);
    co_return result;
}

std::optional<QByteArray> readLaunchAgentFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Could not read " + path + ": " + file.errorString()).toStdString());
    return file.readAll();
}

void removeLaunchAgentStaging(const QString& folder)
{
    if (!QDir(folder).removeRecursively())
        appLogger().error(QStringLiteral("[AutoLaunch] Could not remove startup registration staging"),
                          LogError(folder));
}

// Written beside the agent in a fresh hidden folder, then renamed into place.
void writeLaunchAgentRegistration(const MacOsLaunchAgentAutoLauncher::Agent& agent, const QByteArray& text)
{
    QTemporaryDir staging(QDir(agent.folder).filePath(QLatin1Char('.') + agent.label + QStringLiteral("-XXXXXX")));
    if (!staging.isValid())
        throw std::runtime_error(("Could not stage the startup registration: " + staging.errorString()).toStdString());
    staging.setAutoRemove(false);
    const QString staged = QDir(staging.path()).filePath(QStringLiteral("agent.plist"));
    const Caught<void> written = runCatchingSync([&] {
        writeFileDurably(staged, text);
        renameFileDurably(staged, agent.file);
    });
    removeLaunchAgentStaging(staging.path());
    written.dataOrThrow();
}

QCoro::Task<> registerLaunchAgentBundle(LaunchAgentMethodChannel channel,
                                        MacOsLaunchAgentAutoLauncher::Agent agent)
{
    if (!agent.bundleIdentifier)
        co_return;
    if (!channel)
        throw std::runtime_error("No startup attribution channel");
    const QVariantMap arguments{{QStringLiteral("bundleIdentifier"), *agent.bundleIdentifier},
                                {QStringLiteral("executablePath"), agent.programArguments.value(0)}};
    auto calling = channel(*agent.bundleIdentifier + QStringLiteral("/startup_attribution"),
                           QStringLiteral("ensureRegistered"), arguments);
    const QVariant answer = co_await std::move(calling);
    if (answer.typeId() != QMetaType::Bool || !answer.toBool())
        throw std::runtime_error("Could not register the startup app with Launch Services");
}

bool launchAgentMatches(const QVariantMap& values, const MacOsLaunchAgentAutoLauncher::Agent& agent)
{
    const QVariant arguments = values.value(QStringLiteral("ProgramArguments"));
    return values.value(QStringLiteral("Label")) == QVariant(agent.label)
        && arguments.typeId() == QMetaType::QStringList && arguments.toStringList() == agent.programArguments
        && values.value(QStringLiteral("RunAtLoad")) == QVariant(true)
        && values.value(QStringLiteral("LimitLoadToSessionType")) == QVariant(QStringLiteral("Aqua"));
}

bool attributedTo(const QVariant& value, const QString& bundleIdentifier)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().contains(bundleIdentifier);
    return value.typeId() == QMetaType::QString && value.toString() == bundleIdentifier;
}

// Registers the bundle and names it in the file when the file does not yet.
QCoro::Task<> attributeLaunchAgent(LaunchAgentMethodChannel channel, MacOsLaunchAgentAutoLauncher::Agent agent,
                                   LaunchAgentPlist plist)
{
    auto registering = registerLaunchAgentBundle(channel, agent);
    co_await std::move(registering);
    if (agent.bundleIdentifier
        && !attributedTo(plist.dictionary().value(QStringLiteral("AssociatedBundleIdentifiers")),
                         *agent.bundleIdentifier)) {
        plist.setAssociatedBundleIdentifier(*agent.bundleIdentifier);
        auto rewrite = [agent, text = plist.toText()] { writeLaunchAgentRegistration(agent, text); };
        auto writing = runOnWorker(std::move(rewrite));
        co_await std::move(writing);
    }
}

// The file's attribution, brought up to date; every failure is only logged.
QCoro::Task<> repairLaunchAgentAttribution(LaunchAgentMethodChannel channel, MacOsLaunchAgentAutoLauncher::Agent agent,
                                           LaunchAgentPlist plist)
{
    auto attributing = attributeLaunchAgent(std::move(channel), std::move(agent), std::move(plist));
    const Caught<void> attributed = co_await caught(std::move(attributing));
    if (attributed.isFailure())
        appLogger().error(QStringLiteral("[AutoLaunch] Could not update macOS startup attribution"),
                          LogError(attributed.exceptionOrNull()));
}

} // namespace

ProcessMacOsLaunchAgentControl::ProcessMacOsLaunchAgentControl(std::shared_ptr<ToolProcessRunner> runner)
    : m_runner(std::move(runner))
{
}

QCoro::Task<QString> ProcessMacOsLaunchAgentControl::userDomain()
{
    const QString program = QStringLiteral("/usr/bin/id");
    const QStringList arguments{QStringLiteral("-u")};
    auto running = m_runner->run(program, arguments, kLaunchAgentToolLimit);
    const ToolRunResult result = co_await std::move(running);
    const QString output = QString::fromUtf8(result.standardOutput).trimmed();
    bool numeric = false;
    output.toLongLong(&numeric);
    if (result.outcome != ToolRunResult::Outcome::finished || result.exitCode != 0 || !numeric)
        failLaunchAgentTool(program, arguments, result);
    co_return QStringLiteral("gui/") + output;
}

QCoro::Task<bool> ProcessMacOsLaunchAgentControl::isDisabled(QString label)
{
    const std::shared_ptr<ToolProcessRunner> runner = m_runner;
    auto domainReading = userDomain();
    const QString domain = co_await std::move(domainReading);
    QStringList arguments{QStringLiteral("print-disabled"), domain};
    auto printing = runLaunchAgentTool(runner, QStringLiteral("/bin/launchctl"), std::move(arguments));
    const ToolRunResult result = co_await std::move(printing);
    const QRegularExpression entry(QLatin1Char('"') + QRegularExpression::escape(label)
                                   + QStringLiteral("\"[ \\t]*=>[ \\t]*(true|false)"));
    const QRegularExpressionMatch match = entry.match(QString::fromUtf8(result.standardOutput));
    co_return match.hasMatch() && match.captured(1) == QLatin1String("true");
}

QCoro::Task<> ProcessMacOsLaunchAgentControl::setDisabled(bool disabled, QString label)
{
    const std::shared_ptr<ToolProcessRunner> runner = m_runner;
    auto domainReading = userDomain();
    const QString domain = co_await std::move(domainReading);
    QStringList arguments{disabled ? QStringLiteral("disable") : QStringLiteral("enable"),
                          domain + QLatin1Char('/') + label};
    auto switching = runLaunchAgentTool(runner, QStringLiteral("/bin/launchctl"), std::move(arguments));
    co_await std::move(switching);
}

MacOsLaunchAgentAutoLauncher::MacOsLaunchAgentAutoLauncher(QProcessEnvironment environment,
                                                           std::shared_ptr<MacOsLaunchAgentControl> control,
                                                           LaunchAgentMethodChannel channel)
    : m_environment(std::move(environment))
    , m_control(std::move(control))
    , m_channel(std::move(channel))
{
}

QCoro::Task<> MacOsLaunchAgentAutoLauncher::initialize(QString appIdentifier, QString, QString appPath,
                                                       QStringList args)
{
    if (m_initialized)
        co_return;
    const QString id = safeAutoLaunchIdentifier(appIdentifier);
    const QString path = absoluteAutoLaunchPath(appPath);
    const QString home = m_environment.value(QStringLiteral("HOME")).trimmed();
    if (home.isEmpty())
        throw std::runtime_error("HOME is unavailable for macOS LaunchAgent setup");
    Agent agent;
    agent.label = id + QStringLiteral(".background-live-watch");
    const QString bundle = appIdentifier.trimmed();
    if (!bundle.isEmpty())
        agent.bundleIdentifier = bundle;
    agent.folder = QDir(home).filePath(QStringLiteral("Library/LaunchAgents"));
    agent.file = QDir(agent.folder).filePath(agent.label + QStringLiteral(".plist"));
    agent.programArguments = QStringList{path} + args;
    m_agent = std::move(agent);
    m_initialized = true;
}

void MacOsLaunchAgentAutoLauncher::requireInitialized(const char* operation) const
{
    if (!m_initialized)
        throw std::logic_error(std::string("MacOsLaunchAgentAutoLauncher.") + operation + " called before initialize");
}

QCoro::Task<bool> MacOsLaunchAgentAutoLauncher::isEnabled()
{
    requireInitialized("isEnabled");
    const Agent agent = m_agent;
    const std::shared_ptr<MacOsLaunchAgentControl> control = m_control;
    const LaunchAgentMethodChannel channel = m_channel;
    auto read = [file = agent.file] { return readLaunchAgentFile(file); };
    auto reading = runOnWorker(std::move(read));
    const std::optional<QByteArray> text = co_await std::move(reading);
    if (!text)
        co_return false;
    const std::optional<LaunchAgentPlist> plist = LaunchAgentPlist::parse(*text);
    if (!plist || !launchAgentMatches(plist->dictionary(), agent))
        co_return false;
    auto asking = control->isDisabled(agent.label);
    const bool disabled = co_await std::move(asking);
    auto repairing = repairLaunchAgentAttribution(channel, agent, *plist);
    co_await std::move(repairing);
    co_return !disabled;
}

QCoro::Task<bool> MacOsLaunchAgentAutoLauncher::enable()
{
    requireInitialized("enable");
    const Agent agent = m_agent;
    const std::shared_ptr<MacOsLaunchAgentControl> control = m_control;
    auto registering = registerLaunchAgentBundle(m_channel, agent);
    co_await std::move(registering);
    auto write = [agent] {
        if (!QDir().mkpath(agent.folder))
            throw std::runtime_error(("Could not create " + agent.folder).toStdString());
        std::optional<QByteArray> previous = readLaunchAgentFile(agent.file);
        writeLaunchAgentRegistration(
            agent, LaunchAgentPlist::build(agent.label, agent.bundleIdentifier, agent.programArguments).toText());
        return previous;
    };
    auto writing = runOnWorker(std::move(write));
    const std::optional<QByteArray> previous = co_await std::move(writing);
    auto enabling = control->setDisabled(false, agent.label);
    const auto enabled = co_await caught(std::move(enabling));
    if (const std::exception_ptr failure = enabled.exceptionOrNull()) {
        // launchctl refused: the file goes back to what it was.
        auto restore = [agent, previous] {
            if (previous)
                writeLaunchAgentRegistration(agent, *previous);
            else
                QFile::remove(agent.file);
        };
        auto restoring = runOnWorker(std::move(restore));
        co_await std::move(restoring);
        std::rethrow_exception(failure);
    }
    auto checking = isEnabled();
    co_return co_await std::move(checking);
}

QCoro::Task<bool> MacOsLaunchAgentAutoLauncher::disable()
{
    requireInitialized("disable");
    auto remove = [path = m_agent.file] { return removeAutoLaunchFile(path); };
    auto removing = runOnWorker(std::move(remove));
    co_return co_await std::move(removing);
}

} // namespace korvel
