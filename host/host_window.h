// The main window: holds the engine's view as its only child and shows itself at the first frame.
#pragma once

#include "engine_project.h"
#include "tovaral_engine.h"
#include "win32_window.h"

class HostWindow : public Win32Window
{
public:
    explicit HostWindow(const EngineProject &project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool OnOpened() override;
    void OnClosed() override;

private:
    static void AlPrimerCuadro(void *ventana);

    EngineProject project_;
    TovaralViewControllerRef view_controller_ = nullptr;
};
