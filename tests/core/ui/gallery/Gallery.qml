import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Ui.Core

// Every shared component in one window, for screenshots in each theme and
// language. `scene` picks what is open above the page: nothing, the menu
// and a tooltip, the dialogs with a toast above them, the confirm dialog, or
// the mandatory update gate.
// The window mirrors for right-to-left languages as the application's does.
Window {
    id: gallery
    property bool dark: false
    property bool highContrast: false
    property string scene: "page"
    property string imagePath
    property string webImageUrl
    property string brokenWebImageUrl
    readonly property bool arabic: L10n.rightToLeft

    function t(en, ar) { return gallery.arabic ? ar : en; }

    width: 1280
    height: 960
    visible: true
    color: Theme.roles.background
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    Binding { target: Theme; property: "dark"; value: gallery.dark }
    Binding { target: Theme; property: "highContrast"; value: gallery.highContrast }
    Binding { target: Theme; property: "animationsDisabled"; value: true }
    Binding { target: Theme; property: "language"; value: L10n.language }

    component Section: ColumnLayout {
        property alias title: heading.text
        default property alias items: body.data
        spacing: 8
        AppText {
            id: heading
            textStyle: Theme.type.sectionHeader
            color: Theme.roles.textSecondary
        }
        Flow {
            id: body
            Layout.fillWidth: true
            spacing: 12
        }
    }

    UpdateDialogModel {
        id: requiredModel
        currentVersion: "1.4.2"
        latestVersion: "2.0.0"
        releaseNotes: "This version is required to keep downloading."
        downloadUrl: "https://example.org/korvel.deb"
        mandatory: true
        status: UpdateDialogModel.Downloading
        progress: 0.18
    }

    MandatoryUpdateGate {
        id: gate
        objectName: "gallery-gate"
        anchors.fill: parent
        blocking: gallery.scene === "gate"
        offeredVersion: "2.0.0"
        model: requiredModel

        Item {
            anchors.fill: parent

            ColumnLayout {
                id: page
                anchors.fill: parent
                spacing: 0

                AppGlobalStatusBannerStack {
                    Layout.fillWidth: true
                    banners: [
                        { id: "offline", icon: "wifi_off", message: gallery.t("You are offline. Downloads resume when the connection returns.", "أنت غير متصل. تستأنف التنزيلات عند عودة الاتصال."), tone: AppGlobalBannerTone.Warning, priority: AppGlobalBannerPriority.Connectivity },
                        { id: "missing-binaries", icon: "build", message: gallery.t("Media tools are missing.", "أدوات الوسائط مفقودة."), tone: AppGlobalBannerTone.Error, priority: AppGlobalBannerPriority.Blocking, actionLabel: gallery.t("Repair", "إصلاح"), onAction: function() {} }
                    ]
                }

                GridLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.margins: 24
                    columns: 3
                    columnSpacing: 32
                    rowSpacing: 20

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Buttons", "الأزرار")
                        AppButton { text: gallery.t("Download", "تنزيل") }
                        AppButton { variant: "elevated"; text: gallery.t("Elevated", "مرتفع") }
                        AppButton { variant: "outlined"; text: gallery.t("Outlined", "محدد") }
                        AppButton { variant: "text"; text: gallery.t("Text", "نص") }
                        AppButton { text: gallery.t("Disabled", "معطل"); enabled: false }
                        AppButton { id: focusedButton; objectName: "focused-button"; variant: "outlined"; text: gallery.t("Focused", "مركّز") }
                        AppIconButton { iconName: "copy"; text: "Copy" }
                        AppIconButton { iconName: "download"; selected: true; text: "Download" }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Fields", "الحقول")
                        AppTextField { label: gallery.t("Video address", "عنوان الفيديو") }
                        AppTextField { label: gallery.t("File name", "اسم الملف"); text: "holiday-clip.mp4" }
                        AppTextField { label: gallery.t("Folder", "المجلد"); text: "/nowhere"; errorText: gallery.t("This folder does not exist.", "هذا المجلد غير موجود.") }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Selection", "الاختيار")
                        BrandSwitch { checked: true }
                        BrandSwitch { checked: false }
                        AppCheckBox { text: gallery.t("Subtitles", "الترجمات"); checked: true }
                        AppCheckBox { text: gallery.t("Thumbnails", "الصور المصغرة") }
                        AppRadioButton { text: gallery.t("Video", "فيديو"); checked: true }
                        AppRadioButton { text: gallery.t("Audio", "صوت") }
                        AppSlider { value: 0.4 }
                        BrandSwitchListTile {
                            width: 360
                            title: gallery.t("Start downloads automatically", "بدء التنزيلات تلقائيًا")
                            subtitle: gallery.t("When a link is copied", "عند نسخ رابط")
                            checked: true
                        }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Tabs and chips", "علامات التبويب والرقائق")
                        AppTabBar {
                            AppTabButton { text: gallery.t("All", "الكل") }
                            AppTabButton { text: gallery.t("Active", "النشطة") }
                            AppTabButton { text: gallery.t("Completed", "المكتملة") }
                        }
                        AppChip { text: "1080p"; checked: true }
                        AppChip { text: "720p" }
                        AppChip { text: "MP3" }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Progress", "التقدم")
                        AppProgressBar { width: 240; value: 0.62 }
                        AppProgressBar { width: 240; indeterminate: true }
                        AppBusyIndicator { value: 0.7 }
                        AppBusyIndicator {}
                        AppCachedImage { objectName: "image-local"; width: 96; height: 54; borderRadius: 12; url: gallery.imagePath }
                        AppCachedImage { objectName: "image-web"; width: 96; height: 54; borderRadius: 12; url: gallery.webImageUrl }
                        AppCachedImage { objectName: "image-missing"; width: 96; height: 54; url: "/missing/picture.png" }
                        AppCachedImage {
                            objectName: "image-fallback"
                            width: 96
                            height: 54
                            url: gallery.brokenWebImageUrl
                            fallbackUrl: " " + gallery.imagePath + " "
                        }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Loading placeholders", "عناصر التحميل")
                        Shimmer {
                            width: 360
                            height: 64
                            SkeletonCircle { size: 40; y: 12 }
                            SkeletonLine { x: 52; y: 16; lineWidth: 220 }
                            SkeletonLine { x: 52; y: 38; lineWidth: 140; height: 10 }
                        }
                        ShimmerPlaceholder { width: 160; height: 60 }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("States", "الحالات")
                        AppStateView {
                            width: 180
                            height: 200
                            type: AppStateView.Type.Loading
                            title: gallery.t("Loading formats", "جارٍ تحميل الصيغ")
                        }
                        AppEmptyWidget {
                            width: 180
                            height: 200
                            iconName: "search_off"
                            title: gallery.t("No results", "لا توجد نتائج")
                            message: gallery.t("Try another search.", "جرّب بحثًا آخر.")
                        }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Errors", "الأخطاء")
                        AppStateView {
                            width: 360
                            height: 220
                            type: AppStateView.Type.Error
                            title: gallery.t("Could not load the playlist", "تعذر تحميل قائمة التشغيل")
                            message: gallery.t("The site did not answer.", "لم يستجب الموقع.")
                            primaryAction: AppButton { text: gallery.t("Retry", "إعادة المحاولة") }
                            secondaryAction: AppButton { variant: "text"; text: gallery.t("Details", "التفاصيل") }
                        }
                    }

                    Section {
                        Layout.preferredWidth: 380
                        title: gallery.t("Broken part", "جزء معطل")
                        CustomErrorWidget {
                            width: 360
                            height: 240
                            errorText: "TypeError: model is null"
                        }
                    }
                }
            }

            AppMenu {
                id: menu
                objectName: "gallery-menu"
                x: gallery.arabic ? gallery.width - width - 60 : 60
                y: 400
                AppMenuItem { text: gallery.t("Open folder", "فتح المجلد") }
                AppMenuItem { objectName: "gallery-menu-copy"; text: gallery.t("Copy link", "نسخ الرابط") }
                AppMenuItem { objectName: "gallery-menu-delete"; text: gallery.t("Delete", "حذف"); enabled: false }
            }

            Item {
                id: tipAnchor
                anchors.left: parent.left
                anchors.leftMargin: 480
                y: 420
                width: 10
                height: 10
                AppToolTip {
                    id: tip
                    objectName: "gallery-tooltip"
                    delay: 0
                    text: gallery.t("Paste a link to start", "الصق رابطًا للبدء")
                }
            }

            AppConfirmDialog {
                id: confirm
                objectName: "gallery-confirm"
                title: gallery.t("Delete 3 downloads?", "حذف 3 تنزيلات؟")
                message: gallery.t("The files stay on disk; only the list entries go.", "تبقى الملفات على القرص؛ تُحذف عناصر القائمة فقط.")
                confirmLabel: gallery.t("Delete", "حذف")
            }

            UpdateDialogModel {
                id: updateModel
                currentVersion: "1.4.2"
                latestVersion: "1.5.0"
                releaseNotes: "Faster playlist loading.\nNew subtitle options.\nFixes for long file names."
                downloadUrl: "https://example.org/korvel.deb"
                status: UpdateDialogModel.Downloading
                progress: 0.42
            }

            UpdateDialog {
                id: update
                objectName: "gallery-update"
                model: updateModel
            }

            ToastHost { id: toastHost }
        }
    }

    // Whether what the scene opened is on screen.
    function sceneReady() {
        switch (scene) {
        case "popups": return menu.opened && tip.opened;
        case "dialogs": return update.opened && toastHost.opened;
        case "confirm": return confirm.opened && toastHost.opened;
        case "gate": return gate.blocking;
        default: return true;
        }
    }

    function openScene() {
        if (scene === "popups") {
            menu.open();
            tip.open();
        } else if (scene === "dialogs") {
            update.open();
            AppSnackBar.success(gallery.t("Saved to Downloads", "حُفظ في التنزيلات"));
            AppSnackBar.success(gallery.t("Saved to Downloads", "حُفظ في التنزيلات"), gallery.t("Open", "فتح"), function() {});
        } else if (scene === "confirm") {
            confirm.open();
            AppSnackBar.progress("copy", gallery.t("Copying 3 files", "نسخ 3 ملفات"), 0.42);
        }
    }
}
