#pragma once

class AccessibilityTrust;
class CaptureBytesStore;
class CaptureTool;
class Clock;
class DesktopKeyBinding;
class Dialogs;
class ExternalClipboard;
class FileManager;
class FolderBookmarks;
class GlobalHotKeys;
class KeyMonitors;
class LoginItemService;
class Notifications;
class PanelWindowHints;
class Preferences;
class ProcessEnvironment;
class ReopenChannel;
class Scheduler;
class ScreenCaptureAccess;
class Screens;
class SystemSounds;
class TemporaryDirectory;
class TextRecognizer;
class Workspace;

// The platform facilities, handed to the composition root. The real set lives
// in linux/LinuxPlatform; tests assemble one from doubles.
struct Platform {
    Preferences& preferences;
    FolderBookmarks& folderBookmarks;
    LoginItemService& loginItems;
    CaptureTool& captureTool;
    ScreenCaptureAccess& screenCaptureAccess;
    KeyMonitors& keyMonitors;
    Screens& screens;
    PanelWindowHints& panelWindowHints;
    ProcessEnvironment& environment;
    TemporaryDirectory& temporaryDirectory;
    Clock& clock;
    Scheduler& scheduler;
    FileManager& fileManager;
    Dialogs& dialogs;
    Workspace& workspace;
    SystemSounds& systemSounds;
    GlobalHotKeys& globalHotKeys;
    Notifications& notifications;
    AccessibilityTrust& accessibilityTrust;
    // The helper that owns the clipboard for us where Qt's cannot (a Wayland
    // session); null where Qt's clipboard is the system's.
    ExternalClipboard* externalClipboard = nullptr;
    // The shortcut the user may add to the desktop's keyboard settings, where
    // that is the only way to a global shortcut; null elsewhere.
    DesktopKeyBinding* desktopKeyBinding = nullptr;
    // Where recent captures keep their encoded bytes instead of memory; null
    // keeps them in memory.
    CaptureBytesStore* captureBytesStore = nullptr;
    // What reads the text in a capture (Copy Text); null where none is built in.
    TextRecognizer* textRecognizer = nullptr;
};
