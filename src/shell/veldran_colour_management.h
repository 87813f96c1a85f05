#pragma once

// Every colour of the interface is an sRGB value. The process asks once, before the
// application object exists, that every surface use the sRGB colour space; and an
// application-wide filter offers each window, as it is shown, to the native colour-space
// call. That call exists only for the macOS window system: here it does nothing and
// reports false, and no native library is ever looked up.

#include <QObject>
#include <QSurfaceFormat>

class QCoreApplication;
class QWidget;

class SrgbWindowEventFilter : public QObject {
    Q_OBJECT

public:
    explicit SrgbWindowEventFilter(QObject *parent = nullptr);

    // Offers every shown window to apply_srgb_to_native_window; never consumes an event.
    bool eventFilter(QObject *watched, QEvent *event) override;

    // How many windows the filter has offered so far.
    int offered_windows() const { return offered_windows_; }

private:
    int offered_windows_ = 0;
};

namespace veldran::shell {

// Makes sRGB the colour space of the default surface format, keeping every other field;
// returns the format installed. Call it before the application object is created.
QSurfaceFormat configure_default_srgb_surface();

// Gives the window's native surface the sRGB colour space where the window system has such
// a call. There is none here: always false.
bool apply_srgb_to_native_window(QWidget *widget);

// The application's one filter, created and installed on the first call (visible
// top-level windows are offered at once) and returned as it is on later calls. Without an
// application object, null.
SrgbWindowEventFilter *install_srgb_window_management(QCoreApplication *application = nullptr);

}  // namespace veldran::shell
