#include "services/MenuBarController.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVariant>

#include "platform/FileManager.h"
#include "services/CaptureService.h"
#include "services/ClipboardService.h"
#include "services/RecentCapturesManager.h"
#include "services/SettingsStore.h"
#include "services/ShortcutService.h"
#include "views/common/MenuBarIcon.h"
#include "views/common/Palette.h"
#include "views/common/SymbolImages.h"
#include "views/menu/WideIconMenuStyle.h"
#include "views/settings/SettingsView.h"

Q_DECLARE_METATYPE(CaptureResult)

namespace {

// Symbols in a menu line up with its text at the style's small icon size.
constexpr int menuSymbolSize = 16;

template <typename T>
std::optional<T> representedValue(const QAction* item) {
    if (item == nullptr) {
        return std::nullopt;
    }
    const QVariant value = item->data();
    // Exactly this type: a number must not pass for a mode.
    if (value.metaType() != QMetaType::fromType<T>()) {
        return std::nullopt;
    }
    // A capture has no empty value, so it is copied out rather than converted.
    return *static_cast<const T*>(value.constData());
}

// Menus show the text after a tab in their shortcut column. The combination is
// spelled out there because Qt calls the logo key Meta, and the tray menu's
// shortcuts only act while it is open anyway.
void setShortcut(QAction& action, const QString& title, const QKeySequence& sequence) {
    action.setText(title + QLatin1Char('\t') + MenuBarController::shownShortcut(sequence));
    action.setShortcut(sequence);
}

QString modeTitle(CaptureMode mode) {
    return CaptureModes::rawValue(mode);
}

QString modeSymbol(CaptureMode mode) {
    switch (mode) {
        case CaptureMode::area:
            return QStringLiteral("crop");
        case CaptureMode::window:
            return QStringLiteral("macwindow");
        case CaptureMode::fullScreen:
            return QStringLiteral("rectangle.inset.filled");
    }
    return {};
}

}  // namespace

MenuBarController::MenuBarController(Services services, QObject* parent)
    : QObject(parent), services_(services) {
    qRegisterMetaType<CaptureResult>();
    statusItem_ = std::make_unique<QSystemTrayIcon>();
    setupMenuBarIcon();
    buildMenu();
    connect(&services_.captureService, &CaptureService::readingTextChanged, this,
            &MenuBarController::showReadingText);
    statusItem_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Qt puts the icon in a tray that turns up later; until then the other
        // ways in are all there is.
        // Super+Shift+S is named only where it reaches us: on GNOME it needs
        // the user's shortcut in GNOME's own settings first.
        const ShortcutService* shortcut = ShortcutService::instance.data();
        const bool keysWork =
            shortcut == nullptr || !shortcut->offersDesktopKeyBinding() ||
            shortcut->desktopKeyBindingState() == DesktopKeyBinding::State::present;
        qWarning(
            "Clipwren: no system tray is available, so there is no tray icon. Capture "
            "%sby running clipwren again, or with clipwren --capture area|window|screen.",
            keysWork ? "with Super+Shift+S, " : "");
    }
}

MenuBarController::~MenuBarController() {
    // The tray icon goes before the menu it shows.
    statusItem_.reset();
    delete settingsWindow_.data();
}

QString MenuBarController::shownShortcut(const QKeySequence& sequence) {
    QString text = sequence.toString(QKeySequence::NativeText);
    text.replace(QStringLiteral("Meta"), QStringLiteral("Super"));
    return text;
}

void MenuBarController::setupMenuBarIcon() {
    QIcon icon = MenuBarIcon::icon(QApplication::palette());
    if (icon.isNull()) {
        icon = symbolIcon(QStringLiteral("camera.viewfinder"));
    }
    statusItem_->setIcon(icon);
    statusItem_->setToolTip(QStringLiteral("Clipwren"));
    // Trays differ in which click they report: a left click opens the menu as
    // well as the right one.
    connect(statusItem_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    menu_->popup(QCursor::pos());
                }
            });
}

void MenuBarController::buildMenu() {
    menu_ = std::make_unique<QMenu>();

    QAction* capture = menu_->addAction(QString());
    setShortcut(*capture, QStringLiteral("Capture"),
                QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_S));
    connect(capture, &QAction::triggered, this, &MenuBarController::handleCapture);
    menu_->addSeparator();

    for (const CaptureMode mode : CaptureModes::allCases) {
        addModeItem(mode);
    }
    lastAreaItem_ = menu_->addAction(symbolIcon(QStringLiteral("arrow.clockwise")), lastAreaTitle);
    lastAreaItem_->setEnabled(services_.settingsStore.lastCaptureArea().has_value());
    connect(lastAreaItem_, &QAction::triggered, this, &MenuBarController::handleLastAreaCapture);
    connect(&services_.settingsStore, &SettingsStore::lastCaptureAreaChanged, this, [this] {
        lastAreaItem_->setEnabled(services_.settingsStore.lastCaptureArea().has_value());
    });
    auto* timedMenu = new QMenu(timedCaptureTitle, menu_.get());
    timedMenu->setIcon(symbolIcon(QStringLiteral("timer")));
    for (const int seconds : timedCaptureDelays) {
        QAction* item = timedMenu->addAction(QStringLiteral("%1 Seconds").arg(seconds));
        item->setData(seconds);
        connect(item, &QAction::triggered, this, [this, item] { handleTimedCapture(item); });
    }
    menu_->addMenu(timedMenu);
    menu_->addSeparator();

    QAction* heading = menu_->addAction(recentCapturesTitle);
    heading->setEnabled(false);
    recentCapturesMenu_ = new QMenu(recentCapturesTitle, menu_.get());
    // Room for the captures' pictures, which are wider than a symbol.
    recentCapturesMenu_->setStyle(new WideIconMenuStyle(recentIconWidth, recentCapturesMenu_));
    menu_->addMenu(recentCapturesMenu_);
    menu_->addSeparator();

    QAction* settings = menu_->addAction(QString());
    setShortcut(*settings, QStringLiteral("Settings..."), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(settings, &QAction::triggered, this, &MenuBarController::openSettings);
    menu_->addSeparator();

    QAction* quit = menu_->addAction(QString());
    setShortcut(*quit, QStringLiteral("Quit Clipwren"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, &MenuBarController::quitApp);

    connect(menu_.get(), &QMenu::aboutToShow, this, &MenuBarController::menuNeedsUpdate);
    statusItem_->setContextMenu(menu_.get());
}

QAction* MenuBarController::addModeItem(CaptureMode mode) {
    QAction* item = menu_->addAction(symbolIcon(modeSymbol(mode)), modeTitle(mode));
    item->setData(QVariant::fromValue(mode));
    connect(item, &QAction::triggered, this, [this, item] { handleModeCapture(item); });
    return item;
}

void MenuBarController::menuNeedsUpdate() {
    QMenu* recentMenu = nullptr;
    for (QAction* item : menu_->actions()) {
        if (item->text() == recentCapturesTitle && item->menu() != nullptr) {
            recentMenu = item->menu();
            break;
        }
    }
    if (recentMenu == nullptr) {
        return;
    }
    // The old items and their submenus belong to the menu: clear() deletes them.
    const QList<QMenu*> oldSubmenus = recentMenu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    recentMenu->clear();
    qDeleteAll(oldSubmenus);

    const QList<CaptureResult>& captures = services_.recentCapturesManager.recentCaptures();
    if (captures.isEmpty()) {
        recentMenu->addAction(QStringLiteral("No recent captures"))->setEnabled(false);
        return;
    }
    for (const CaptureResult& capture : captures) {
        addRecentCaptureItem(*recentMenu, capture);
    }
}

void MenuBarController::addRecentCaptureItem(QMenu& recentMenu, const CaptureResult& capture) {
    auto* actions = new QMenu(capture.displayName(), &recentMenu);
    const QVariant represented = QVariant::fromValue(capture);

    QAction* copy =
        actions->addAction(symbolIcon(QStringLiteral("doc.on.doc")), QStringLiteral("Copy Again"));
    copy->setData(represented);
    connect(copy, &QAction::triggered, this, [this, copy] { copyRecent(copy); });

    QAction* markup = actions->addAction(symbolIcon(QStringLiteral("pencil.and.outline")),
                                         QStringLiteral("Markup…"));
    markup->setData(represented);
    connect(markup, &QAction::triggered, this, [this, markup] { markupRecent(markup); });

    QAction* pin = actions->addAction(symbolIcon(QStringLiteral("pin")), QStringLiteral("Pin"));
    pin->setData(represented);
    connect(pin, &QAction::triggered, this, [this, pin] { pinRecent(pin); });

    // While its text is read, the item says so and waits.
    const bool reading = services_.captureService.isReadingText(capture.id());
    QAction* copyText =
        actions->addAction(symbolIcon(QStringLiteral("text.viewfinder")),
                           reading ? QStringLiteral("Reading Text…") : QStringLiteral("Copy Text"));
    copyText->setData(represented);
    copyText->setEnabled(!reading);
    connect(copyText, &QAction::triggered, this, [this, copyText] { copyTextOfRecent(copyText); });

    if (capture.savedURL()) {
        QAction* reveal = actions->addAction(symbolIcon(QStringLiteral("folder")),
                                             QStringLiteral("Reveal in File Manager"));
        reveal->setData(represented);
        connect(reveal, &QAction::triggered, this, [this, reveal] { revealRecent(reveal); });

        QAction* remove =
            actions->addAction(symbolIcon(QStringLiteral("trash")), QStringLiteral("Delete File"));
        remove->setData(represented);
        connect(remove, &QAction::triggered, this, [this, remove] { deleteRecent(remove); });
    }

    QAction* item = recentMenu.addMenu(actions);
    item->setIcon(recentCaptureIcon(capture));
}

QIcon MenuBarController::recentCaptureIcon(const CaptureResult& capture) {
    if (!capture.image()) {
        return {};
    }
    const QImage& picture = capture.image()->thumbnail();
    const QSize pixels = capture.image()->pixelSize();
    if (picture.isNull() || pixels.isEmpty()) {
        return {};
    }
    // The height follows the capture's own proportions, not the thumbnail's
    // rounded ones.
    const int height = qMax(1, qRound(recentIconWidth * qreal(pixels.height()) / pixels.width()));
    return QIcon(QPixmap::fromImage(
        picture.scaled(recentIconWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

QIcon MenuBarController::symbolIcon(const QString& symbol) const {
    const QPalette palette = QApplication::palette();
    QIcon icon;
    const qreal ratio = qApp->devicePixelRatio();
    icon.addPixmap(SymbolImages::pixmap(symbol, menuSymbolSize,
                                        Palette::text(Palette::TextLevel::primary, palette), ratio),
                   QIcon::Normal);
    icon.addPixmap(SymbolImages::pixmap(symbol, menuSymbolSize,
                                        palette.color(QPalette::HighlightedText), ratio),
                   QIcon::Active);
    return icon;
}

void MenuBarController::handleCapture() {
    services_.captureService.startCapture();
}

void MenuBarController::handleModeCapture(const QAction* item) {
    if (const auto mode = representedValue<CaptureMode>(item)) {
        services_.captureService.selectMode(*mode);
    }
}

void MenuBarController::handleLastAreaCapture() {
    services_.captureService.captureLastArea();
}

void MenuBarController::handleTimedCapture(const QAction* item) {
    bool isNumber = false;
    const int seconds = item->data().toInt(&isNumber);
    if (isNumber && seconds > 0) {
        services_.captureService.startCapture(std::chrono::seconds(seconds));
    }
}

void MenuBarController::openSettings() {
    if (settingsWindow_ && settingsWindow_->isVisible()) {
        settingsWindow_->raise();
        settingsWindow_->activateWindow();
        return;
    }
    auto* window = new SettingsView(services_.settingsStore, services_.dialogs, 0);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(settingsWindowTitle);
    // Closable, neither resizable nor minimisable.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(settingsWindowWidth, settingsWindowHeight);
    // Centred on the screen the user is looking at: the one under the pointer.
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
    window->show();
    window->raise();
    window->activateWindow();
    delete settingsWindow_.data();
    settingsWindow_ = window;
}

void MenuBarController::quitApp() {
    // Marks not saved yet are asked about first; a Cancel there keeps Clipwren.
    if (!services_.captureService.closeMarkupWindows()) {
        return;
    }
    // The icon leaves the tray at once; the running capture tool and its file
    // go when the capture service does, as the event loop ends.
    statusItem_->hide();
    QCoreApplication::quit();
}

void MenuBarController::copyRecent(const QAction* item) {
    if (const auto capture = representedValue<CaptureResult>(item)) {
        services_.captureService.copyAgain(*capture);
    }
}

void MenuBarController::markupRecent(const QAction* item) {
    if (const auto capture = representedValue<CaptureResult>(item)) {
        services_.captureService.openMarkup(*capture);
    }
}

void MenuBarController::pinRecent(const QAction* item) {
    if (const auto capture = representedValue<CaptureResult>(item)) {
        services_.captureService.pinCapture(*capture);
    }
}

void MenuBarController::copyTextOfRecent(const QAction* item) {
    if (const auto capture = representedValue<CaptureResult>(item)) {
        services_.captureService.copyText(*capture);
    }
}

void MenuBarController::showReadingText() {
    statusItem_->setToolTip(services_.captureService.isReadingText()
                                ? QStringLiteral("Clipwren: reading text…")
                                : QStringLiteral("Clipwren"));
}

void MenuBarController::revealRecent(const QAction* item) {
    if (const auto capture = representedValue<CaptureResult>(item)) {
        services_.recentCapturesManager.revealInFinder(*capture);
    }
}

void MenuBarController::deleteRecent(const QAction* item) {
    const auto capture = representedValue<CaptureResult>(item);
    if (!capture || !capture->savedURL()) {
        return;
    }
    // The file goes to the trash, so a slip in the menu loses nothing for
    // good. A file already gone, or one no trash takes (it then stays where
    // it is), still leaves the list.
    if (!services_.fileManager.moveToTrash(capture->savedURL()->toLocalFile())) {
        qWarning("Clipwren: could not move %s to the trash: %s",
                 qUtf8Printable(capture->savedURL()->toLocalFile()),
                 qUtf8Printable(services_.fileManager.errorString()));
    }
    services_.recentCapturesManager.remove(capture->id());
}
