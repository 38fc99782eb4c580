#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

#include <string>

namespace win32_test {

// A printer of Wine's PostScript driver, with its own description of the paper, whose
// port is a Unix file: what it prints goes to that file; description is the PPD's
// Windows path. The default printer, so that the print dialog offers it first. Added
// afresh, as the port's path may have changed.
inline constexpr const wchar_t* kTestPrinter = L"Carpet test printer";

inline bool AddTestPrinter(const std::wstring& port, const std::wstring& description,
                           std::string* err) {
    wchar_t folder[MAX_PATH] = {};
    DWORD needed = 0;
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder),
                                    sizeof folder, &needed)) {
        *err = "no printer driver folder";
        return false;
    }
    // The driver reads its description from its own folder.
    std::wstring ppd = std::wstring(folder) + L"\\carpet-test-printer.ppd";
    if (!CopyFileW(description.c_str(), ppd.c_str(), FALSE)) {
        *err = "the printer's description could not be copied";
        return false;
    }
    std::wstring driver_name = L"Wine PostScript Driver";
    std::wstring driver_file = L"wineps.drv";
    wchar_t no_files[2] = {};
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = driver_name.data();
    driver.pDriverPath = driver_file.data();
    driver.pConfigFile = driver_file.data();
    driver.pDataFile = ppd.data();
    driver.pDependentFiles = no_files;
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        *err = "the driver could not be added: " + std::to_string(GetLastError());
        return false;
    }
    std::wstring name = kTestPrinter;
    if (HANDLE old = nullptr; OpenPrinterW(name.data(), &old, nullptr)) {
        ClosePrinter(old);
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (OpenPrinterW(name.data(), &old, &rights)) {
            DeletePrinter(old);
            ClosePrinter(old);
        }
    }
    std::wstring port_name = port;
    std::wstring processor = L"WinPrint";
    std::wstring data_type = L"RAW";
    PRINTER_INFO_2W printer{};
    printer.pPrinterName = name.data();
    printer.pDriverName = driver_name.data();
    printer.pPortName = port_name.data();
    printer.pPrintProcessor = processor.data();
    printer.pDatatype = data_type.data();
    const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&printer));
    if (added == nullptr) {
        *err = "the printer could not be added: " + std::to_string(GetLastError());
        return false;
    }
    ClosePrinter(added);
    if (!SetDefaultPrinterW(name.c_str())) {
        *err = "the printer could not be made the default";
        return false;
    }
    return true;
}

}  // namespace win32_test
