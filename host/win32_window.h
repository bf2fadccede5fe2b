// A DPI-aware top-level window with creation and closing hooks and a message handler.
#pragma once

#include "plataforma.h"

struct Point
{
    unsigned int x;
    unsigned int y;
};

struct Size
{
    unsigned int width;
    unsigned int height;
};

class Win32Window
{
public:
    Win32Window();
    virtual ~Win32Window();

    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin and size in logical pixels, scaled to the monitor nearest the origin and kept inside
    // its work area (maximised when it does not fit). The window is made hidden. False when it
    // could not be made or OnOpened failed.
    bool Open(const CadenaW &title, const Point &origin, const Size &size);
    void Close();
    RECT ContentRect() const;
    void AttachContent(HWND content);
    void SetQuitWhenClosed(bool quit_when_closed);
    void Reveal();

    HWND GetHandle() const { return window_handle_; }

    static void ApplyTitleBarTheme(HWND window);

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool OnOpened();
    virtual void OnClosed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam);
    static Win32Window *ObjetoDe(HWND window);

    bool quit_when_closed_ = false;
    bool maximizada_ = false;
    HWND window_handle_ = nullptr;
    HWND child_content_ = nullptr;
};
