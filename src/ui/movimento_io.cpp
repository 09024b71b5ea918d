#include "ui/movimento_io.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#endif

namespace lumora::movimento {

bool ambienteSemAnimacao() {
    return qEnvironmentVariable("LUMORA_SEM_ANIMACAO") == QLatin1String("1");
}

#ifdef Q_OS_WIN

bool sistemaSemAnimacao() {
    // "Show animations in Windows" (Settings › Accessibility › Visual effects).
    BOOL ligado = TRUE;
    if (!SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &ligado, 0)) return false;
    return ligado == FALSE;
}

namespace {
// Windows broadcasts WM_SETTINGCHANGE to every top-level window when the user flips the
// setting; the switch is re-read then, so an open screen follows it at once.
class FiltroDeAjustes : public QAbstractNativeEventFilter {
public:
    explicit FiltroDeAjustes(std::function<void()> mudou) : mudou_(std::move(mudou)) {}
    bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
        if (tipo == "windows_generic_MSG") {
            const auto* m = static_cast<const MSG*>(mensagem);
            if (m->message == WM_SETTINGCHANGE &&
                (m->wParam == SPI_SETCLIENTAREAANIMATION || m->wParam == 0))
                mudou_();
        }
        return false;
    }

private:
    std::function<void()> mudou_;
};
}  // namespace

void observarSistema(std::function<void()> mudou) {
    if (auto* app = QCoreApplication::instance())
        app->installNativeEventFilter(new FiltroDeAjustes(std::move(mudou)));
}

#else

bool sistemaSemAnimacao() {
    return false;
}

void observarSistema(std::function<void()>) {}

#endif

}  // namespace lumora::movimento
