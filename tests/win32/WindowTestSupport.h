/*
 * Each test registers a window class whose procedure appends what it receives to one process-wide
 * log and then hands it to DefWindowProcA. SetUp empties the log and the thread's message queue
 * after registering, so a test starts with neither. Windows made through Make are remembered, and
 * TearDown destroys them before it unregisters the class.
 */
#pragma once
// A window class whose procedure records every message it gets, for the layer's tests.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "windows.h"

struct SeenMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

class MessageLog {
public:
    void Add(const SeenMessage& m)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back(m);
    }
    // Swapping leaves the log empty, so a second call returns just what arrived since the first.
    std::vector<SeenMessage> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        std::vector<SeenMessage> out;
        out.swap(m_seen);
        return out;
    }
    // The messages of one kind, in arrival order.
    std::vector<SeenMessage> Only(UINT message)
    {
        std::vector<SeenMessage> out;
        // Take empties the whole log, so messages of other kinds are dropped too; a test that
        // needs two kinds must call Take once and filter the result itself.
        for (const SeenMessage& m : Take())
            if (m.message == message)
                out.push_back(m);
        return out;
    }

private:
    std::mutex m_lock;
    std::vector<SeenMessage> m_seen;
};

inline MessageLog& Log()
{
    static MessageLog log;
    return log;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Recorded before the default handling, so messages sent from inside DefWindowProcA are logged
    // after the one that caused them.
    Log().Add({hwnd, message, wParam, lParam, win32layer::CurrentThreadId()});
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Registers a class of its own per test and destroys what the test left behind.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_className = std::string("TestClass_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = m_className.c_str();
        ASSERT_NE(RegisterClassExA(&wc), 0);
        Log().Take();
        MSG drain;
        while (PeekMessageA(&drain, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override
    {
        // The class cannot be unregistered while a window of it exists. Results are ignored
        // because a window may already be gone, destroyed by the test or along with its parent.
        for (HWND hwnd : m_windows)
            DestroyWindow(hwnd);
        EXPECT_TRUE(UnregisterClassA(m_className.c_str(), nullptr));
        Log().Take();
    }
    HWND Make(const char* title, DWORD style = 0, HWND parent = nullptr, RECT r = {0, 0, 100, 100})
    {
        // The rectangle holds corners while the call wants a size: {10, 20, 110, 70} gives 100 by
        // 50 at (10, 20).
        HWND hwnd = CreateWindowExA(0, m_className.c_str(), title, style, r.left, r.top, r.right - r.left,
                                    r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        if (hwnd)
            m_windows.push_back(hwnd);
        return hwnd;
    }
    std::string m_className;
    std::vector<HWND> m_windows;
};
