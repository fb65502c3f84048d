#include "processes/process_manager_window.h"

#include "core/docking.h"
#include "core/texts.h"
#include "core/themes.h"
#include "core/ui_scale.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/processes.h"
#include "widgets/geometry.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zaruza {

namespace {

constexpr int kRefreshMs = 3000;
constexpr int kReleasePollMs = 40;
constexpr double kConsoleAgeSeconds = 1.0;
constexpr int kParentSteps = 6;

const QStringList& gaming_words()
{
    static const QStringList words{"steam",         "discord",  "teamspeak", "game", "launcher", "eac",
                                   "easyanticheat", "battleye", "vgk",       "vgc",  "faceit"};
    return words;
}

// A category table whose wish for room follows the UI scale. Qt gives every scroll area the
// same 256 x 192 px size hint at any scale; three of them side by side ask for more than the
// window's compact width, and placing the window (adjustSize) would then widen it.
class ScaledTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    QSize sizeHint() const override
    {
        const QSize unscaled = QTableWidget::sizeHint();
        return {ui_px(unscaled.width()), ui_px(unscaled.height())};
    }
};

QString table_object_name(const QString& key)
{
    QString name = key;
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return QStringLiteral("table_") + name;
}

}  // namespace

const QStringList& ProcessManagerWindow::PROTECTED_EXACT()
{
    static const QStringList names{"antimalware service executable",
                                   "csrss.exe",
                                   "ctfmon.exe",
                                   "discord.exe",
                                   "dwm.exe",
                                   "explorer.exe",
                                   "fontdrvhost.exe",
                                   "gameinputredistservice.exe",
                                   "gameinputsvc.exe",
                                   "gamingservices.exe",
                                   "gamingservicesnet.exe",
                                   "lsass.exe",
                                   "msmpeng.exe",
                                   "registry",
                                   "runtimebroker.exe",
                                   "searchhost.exe",
                                   "securityhealthservice.exe",
                                   "services.exe",
                                   "shellexperiencehost.exe",
                                   "sihost.exe",
                                   "smss.exe",
                                   "startmenuexperiencehost.exe",
                                   "steam.exe",
                                   "svchost.exe",
                                   "system",
                                   "system idle process",
                                   "teamspeak.exe",
                                   "ts3client_win64.exe",
                                   "wininit.exe",
                                   "winlogon.exe"};
    return names;
}

const QStringList& ProcessManagerWindow::PROTECTED_PREFIXES()
{
    static const QStringList prefixes{"rtk",           "nv",  "nvidia",   "amd",       "ati", "igfx", "intel",
                                      "easyanticheat", "eac", "battleye", "beservice", "vgk", "vgc",  "faceit"};
    return prefixes;
}

const QStringList& ProcessManagerWindow::CATEGORY_KEYS()
{
    static const QStringList keys{"Protected", "Gaming", "User App"};
    return keys;
}

std::pair<QString, bool> ProcessManagerWindow::_classify(const QString& name)
{
    const QString n = name.toLower();
    static const QSet<QString> exact(PROTECTED_EXACT().begin(), PROTECTED_EXACT().end());
    if (!n.isEmpty()) {
        if (exact.contains(n))
            return {QStringLiteral("Protected"), true};
        for (const QString& prefix : PROTECTED_PREFIXES())
            if (n.startsWith(prefix))
                return {QStringLiteral("Protected"), true};
        for (const QString& word : gaming_words())
            if (n.contains(word))
                return {QStringLiteral("Gaming"), false};
    }
    return {QStringLiteral("User App"), false};
}

// ---------------------------------------------------------------------------------------
// Construction

ProcessManagerWindow::ProcessManagerWindow(QWidget* owner_widget) : QMainWindow(owner_widget), owner(owner_widget)
{
    theme = owner ? owner->property("theme").toString() : QString();
    if (!THEMES().find(theme))
        theme = QStringLiteral("light");
    lang = owner ? owner->property("lang").toString() : QString();
    if (!TEXTS().contains(lang))
        lang = QStringLiteral("ita");
    _scan_job = std::make_unique<BackgroundJob>(this, QStringLiteral("ZARUZA-Processes"));

    setWindowTitle(QStringLiteral("ZARUZA — PROCESS MANAGER"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setAttribute(Qt::WA_DeleteOnClose, false);  // released once its scan thread has ended
    setMinimumSize(ui_px(920), ui_px(761));
    resize(ui_px(920), ui_px(761));
    _build();
    apply_theme(theme, lang);
    apply_geometry_scale(centralWidget(), UI_SCALE());
    _place_right();
}

ProcessManagerWindow::~ProcessManagerWindow()
{
    // The main window deletes its children at exit while a scan may still run: stop it
    // (it ends within one process) and join before any member goes.
    _scan_stop = true;
    _closing = true;
    _scan_job.reset();
}

void ProcessManagerWindow::_build()
{
    auto* root_widget = new QWidget(this);
    root_widget->setObjectName(QStringLiteral("processRoot"));
    auto* root = new QVBoxLayout(root_widget);
    root->setContentsMargins(16, 14, 16, 16);
    root->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    title = new QLabel(QStringLiteral("Process Manager"), root_widget);
    title->setFont(ui_font(11, QFont::Bold));
    close_btn = new QPushButton(QStringLiteral("×"), root_widget);
    close_btn->setFixedSize(28, 28);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(close_btn);
    root->addLayout(header);

    notice = new QLabel(QStringLiteral("Controlla rapidamente i processi attivi e chiudi solo quelli selezionati."),
                        root_widget);
    notice->setWordWrap(true);
    notice->setFont(ui_font(8));
    root->addWidget(notice);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    search = new QLineEdit(root_widget);
    search->setPlaceholderText(QStringLiteral("Cerca processo..."));
    search->setFixedHeight(32);
    refresh_btn = new QPushButton(QStringLiteral("Refresh"), root_widget);
    refresh_btn->setFixedSize(112, 32);
    top->addWidget(search, 1);
    top->addWidget(refresh_btn);
    root->addLayout(top);

    auto* cols = new QHBoxLayout;
    cols->setSpacing(8);
    const QStringList captions{QStringLiteral("Protected"), QStringLiteral("Gaming"), QStringLiteral("User Apps")};
    for (int i = 0; i < CATEGORY_KEYS().size(); ++i) {
        const QString key = CATEGORY_KEYS()[i];
        auto* frame = new QFrame(root_widget);
        frame->setObjectName(QStringLiteral("processColumn"));
        auto* fv = new QVBoxLayout(frame);
        fv->setContentsMargins(9, 9, 9, 9);
        fv->setSpacing(6);
        auto* heading = new QLabel(captions[i], frame);
        heading->setFont(ui_font(8, QFont::DemiBold));
        fv->addWidget(heading);

        auto* table = new ScaledTable(0, 4, frame);
        table->setObjectName(table_object_name(key));
        table->setHorizontalHeaderLabels(
            {QString(), QStringLiteral("Processo"), QStringLiteral("CPU"), QStringLiteral("RAM")});
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setShowGrid(false);
        table->verticalHeader()->setVisible(false);
        table->setSortingEnabled(false);
        QHeaderView* hh = table->horizontalHeader();
        hh->setSectionResizeMode(0, QHeaderView::Fixed);
        hh->resizeSection(0, 28);
        hh->setSectionResizeMode(1, QHeaderView::Stretch);
        hh->setSectionResizeMode(2, QHeaderView::Fixed);
        hh->resizeSection(2, 58);
        hh->setSectionResizeMode(3, QHeaderView::Fixed);
        hh->resizeSection(3, 72);
        connect(table, &QTableWidget::cellClicked, this,
                [this, key](int row, int column) { _process_cell_clicked(key, row, column); });
        fv->addWidget(table, 1);
        cols->addWidget(frame, 1);
        _tables.append({key, table, heading});
    }
    root->addLayout(cols, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    status = new QLabel(QStringLiteral("Processi attivi: 0"), root_widget);
    status->setFont(ui_font(8));
    status->setTextFormat(Qt::PlainText);  // it shows the system's error texts
    location_btn = new QPushButton(QStringLiteral("Open Location"), root_widget);
    location_btn->setFixedSize(240, 40);
    end_btn = new QPushButton(QStringLiteral("End Processes"), root_widget);
    end_btn->setFixedSize(230, 40);
    bottom->addWidget(status);
    bottom->addStretch(1);
    bottom->addWidget(location_btn);
    bottom->addWidget(end_btn);
    root->addLayout(bottom);

    setCentralWidget(root_widget);

    connect(close_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(search, &QLineEdit::textChanged, this, [this] { _filter_rows(); });
    connect(refresh_btn, &QPushButton::clicked, this, [this] { refresh_processes(); });
    connect(location_btn, &QPushButton::clicked, this, [this] { open_selected_location(); });
    connect(end_btn, &QPushButton::clicked, this, [this] { end_selected(); });

    _emitter = std::make_unique<ProcessScanEmitter>();
    connect(_emitter.get(), &ProcessScanEmitter::ready, this,
            [this](const QList<ProcessSnapshotEntry>& snapshot) { _apply_snapshot(snapshot); });
    connect(_emitter.get(), &ProcessScanEmitter::failed, this, [this](const QString& message) {
        if (status)
            status->setText(message);
    });

    timer = new QTimer(this);
    timer->setInterval(kRefreshMs);
    connect(timer, &QTimer::timeout, this, &ProcessManagerWindow::refresh_processes);
    timer->start();
}

void ProcessManagerWindow::_place_right()
{
    adjustSize();
    if (!owner)
        return;
    QScreen* screen = owner->screen();
    move(dock_position(owner->frameGeometry(),
                       screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt, width()));
}

void ProcessManagerWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    _closing = false;
    _scan_stop = false;
    _place_right();
    if (timer && !timer->isActive())
        timer->start();
    refresh_processes();
}

// ---------------------------------------------------------------------------------------
// Snapshot thread

ProcessScanOutcome ProcessManagerWindow::_scan_snapshot(const CpuSamples& previous, const QString& language,
                                                        const std::shared_ptr<const platform::Platform>& platform) const
{
    ProcessScanOutcome out;
    try {
        if (!platform || !platform->processes || !platform->clock)
            throw std::runtime_error("the process table is not available");
        const platform::ProcessTable& table = *platform->processes;
        const platform::Clock& clock = *platform->clock;

        const double now = clock.perfCounter();
        const double cpu_count = std::max(1u, table.logicalCpuCount());
        const platform::Pid own_pid = table.ownPid();
        CpuSamples current;
        QList<ProcessSnapshotEntry> snapshot;

        auto listed = table.snapshot(platform::FieldName | platform::FieldCreateTime | platform::FieldParent
                                     | platform::FieldMemory | platform::FieldCpuTimes);
        if (!listed)
            throw std::runtime_error(listed.error().message);

        for (const platform::ProcessInfo& info : listed.value()) {
            if (_scan_stop)
                return {};
            try {
                const quint32 pid = info.pid;
                const QString name =
                    info.name && !info.name->empty() ? QString::fromStdString(*info.name) : QStringLiteral("Unknown");
                if (pid == own_pid)
                    continue;
                const QString lname = name.toLower();
                if (lname == u"system idle process")
                    continue;
                if (lname == u"conhost.exe" || lname == u"cmd.exe") {
                    // Consoles the program itself starts come and go with its own commands.
                    const double wall = clock.wallClock();
                    const double created =
                        info.createTime && *info.createTime != 0.0 ? *info.createTime : clock.wallClock();
                    if (wall - created < kConsoleAgeSeconds)
                        continue;
                    platform::Pid parent = info.parent.value_or(0);
                    for (int step = 0; step < kParentSteps; ++step) {
                        if (parent == 0 || parent == own_pid)
                            break;
                        auto up = table.parentPid(parent);
                        if (!up)
                            break;  // a vanished or denied ancestor keeps the process listed
                        parent = up.value();
                    }
                    if (parent == own_pid)
                        continue;
                }
                ProcessSnapshotEntry entry;
                entry.pid = pid;
                entry.name = name;
                std::tie(entry.category, entry.is_protected) = _classify(name);
                entry.rss = static_cast<double>(info.residentBytes.value_or(0)) / 1024.0 / 1024.0;
                entry.create_time = info.createTime;
                const double cpu_time = info.userSeconds.value_or(0.0) + info.systemSeconds.value_or(0.0);
                current[pid] = {cpu_time, now};
                if (auto it = previous.find(pid); it != previous.end()) {
                    const double dt = now - it->second.second;
                    const double dc = cpu_time - it->second.first;
                    if (dt > 0 && dc >= 0)
                        entry.cpu = std::min(100.0, std::max(0.0, dc / dt * 100.0 / cpu_count));
                }
                snapshot.append(std::move(entry));
            } catch (...) {
                // One process that cannot be handled is left out of this snapshot.
            }
        }
        if (_scan_stop || _closing)
            return {};
        out.kind = ProcessScanOutcome::Kind::Ready;
        out.snapshot = std::move(snapshot);
        out.samples = std::move(current);
    } catch (const std::exception& error) {
        out = {};
        out.kind = ProcessScanOutcome::Kind::Failed;
        out.error = fill(TEXTS().at(language)[QStringLiteral("process_read_error")],
                         {{QStringLiteral("error"), QString::fromStdString(error.what())}});
    }
    return out;
}

void ProcessManagerWindow::refresh_processes()
{
    if (_closing || _scan_busy || !isVisible() || isMinimized())
        return;
    _scan_busy = true;
    _scan_stop = false;
    // Copied here, on the GUI thread, so the scan never reads what the GUI thread changes.
    // The language gets characters of its own: the scan's thread drops its copy when it ends,
    // which may be after the GUI thread has let go of the string it came from.
    CpuSamples previous = _cpu_samples;
    QString language(lang.constData(), lang.size());
    auto platform = platform::current();
    // The previous scan has delivered, which is the last thing it does, but its thread may
    // still be returning: wait for it, or the job would refuse this run.
    _scan_job->join();
    const bool started = _scan_job->run(
        [this, previous = std::move(previous), language = std::move(language), platform](JobControl&) {
            return _scan_snapshot(previous, language, platform);
        },
        [this](ProcessScanOutcome outcome) { _scan_finished(std::move(outcome)); },
        [this](const QString& message) {
            ProcessScanOutcome outcome;
            outcome.kind = ProcessScanOutcome::Kind::Failed;
            outcome.error = fill(TEXTS().at(lang)[QStringLiteral("process_read_error")], {{"error", message}});
            _scan_finished(std::move(outcome));
        });
    if (!started)
        _scan_busy = false;
}

void ProcessManagerWindow::_scan_finished(ProcessScanOutcome outcome)
{
    _scan_busy = false;
    if (_closing || !_emitter)
        return;  // a snapshot after close is dropped
    switch (outcome.kind) {
    case ProcessScanOutcome::Kind::Ready:
        _cpu_samples = std::move(outcome.samples);
        emit _emitter->ready(outcome.snapshot);
        break;
    case ProcessScanOutcome::Kind::Failed:
        emit _emitter->failed(outcome.error);
        break;
    case ProcessScanOutcome::Kind::Stopped:
        break;
    }
}

void ProcessManagerWindow::closeEvent(QCloseEvent* event)
{
    _closing = true;
    _scan_stop = true;
    _scan_job->request_stop();  // nothing it still delivers reaches the window
    if (timer) {
        timer->stop();
        disconnect(timer, &QTimer::timeout, this, &ProcessManagerWindow::refresh_processes);
    }
    _cpu_samples.clear();
    _selected.clear();
    _scan_busy = false;
    emit closed();
    event->accept();
    hide();
    _finish_close_when_worker_stops();
}

void ProcessManagerWindow::_finish_close_when_worker_stops()
{
    if (_scan_job->is_running()) {
        QTimer::singleShot(kReleasePollMs, this, [this] { _finish_close_when_worker_stops(); });
        return;
    }
    _scan_job->join();
    _tables.clear();
    _emitter.reset();
    deleteLater();
}

QList<QTableWidget*> ProcessManagerWindow::_all_tables() const
{
    QList<QTableWidget*> tables;
    for (const CategoryTable& entry : _tables)
        tables.append(entry.table);
    return tables;
}

QTableWidget* ProcessManagerWindow::table_for(const QString& key) const
{
    for (const CategoryTable& entry : _tables)
        if (entry.key == key)
            return entry.table;
    return nullptr;
}

}  // namespace zaruza
