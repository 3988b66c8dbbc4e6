// A small child program for the Windows process tests (Linux uses /bin/echo, /bin/sh and /bin/sleep):
//   echo ARG...    writes the arguments as received, separated by spaces, and a newline
//   exit N         writes the working folder to here.txt and exits with status N
//   sleep S        sleeps S seconds
//   parent FILE    starts "sleep 30" as a child of its own, writes that child's process ID to FILE, sleeps

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2)
        return 2;
    const std::wstring command = argv[1];
    if (command == L"echo") {
        std::wstring line;
        for (int i = 2; i < argc; ++i)
            line += (i > 2 ? L" " : L"") + std::wstring(argv[i]);
        line += L"\n";
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                               nullptr, nullptr);
        std::string utf8(static_cast<size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), size, nullptr,
                              nullptr);
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
        return 0;
    }
    if (command == L"exit" && argc > 2) {
        wchar_t here[MAX_PATH * 4];
        const DWORD n = ::GetCurrentDirectoryW(MAX_PATH * 4, here);
        HANDLE file = ::CreateFileW(L"here.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, here, n * sizeof(wchar_t), &written, nullptr);
        ::CloseHandle(file);
        return std::wcstol(argv[2], nullptr, 10);
    }
    if (command == L"sleep" && argc > 2) {
        ::Sleep(static_cast<DWORD>(std::wcstol(argv[2], nullptr, 10)) * 1000);
        return 0;
    }
    if (command == L"parent" && argc > 2) {
        wchar_t self[MAX_PATH * 4];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
        std::wstring line = L"\"" + std::wstring(self) + L"\" sleep 30";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (!::CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                              &info))
            return 3;
        const std::string pid = std::to_string(info.dwProcessId);
        HANDLE file = ::CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, pid.data(), static_cast<DWORD>(pid.size()), &written, nullptr);
        ::CloseHandle(file);
        ::Sleep(30000);
        return 0;
    }
    return 2;
}
