/*
 * Reads the Windows registry: whether a key opens or exists, one decoded value, and the names of
 * subkeys or values. Each method opens its key afresh through the local Key wrapper, whose
 * destructor closes it on every way out, so no handle outlives a call. Text goes in through widen
 * and comes back through narrow. Status codes that are not an expected answer or end of list turn
 * into an Error through statusError.
 */
#include "platform/windows/registry.h"

#include <windows.h>

#include "base/text.h"
#include "platform/windows/win_error.h"

namespace qv::win {

namespace {

HKEY rootKey(RegRoot root) {
    switch (root) {
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::Users: return HKEY_USERS;
    }
    return HKEY_LOCAL_MACHINE;
}

class Key {
public:
    // Call it once per object: h_ holds a single handle, and a second successful open would
    // replace it unclosed.
    LSTATUS open(RegRoot root, std::string_view path) {
        std::wstring w = widen(path);
        return RegOpenKeyExW(rootKey(root), w.c_str(), 0, KEY_READ, &h_);
    }
    ~Key() {
        if (h_) RegCloseKey(h_);
    }
    HKEY get() const { return h_; }

private:
    HKEY h_ = nullptr;
};

// Registry functions return their code instead of setting the thread's last error, so it has to be
// passed along.
Error statusError(LSTATUS status) { return Error(systemErrorText(static_cast<unsigned long>(status))); }

}  // namespace

Error WindowsRegistry::openKey(RegRoot root, std::string_view path) {
    Key key;
    LSTATUS s = key.open(root, path);
    return s == ERROR_SUCCESS ? Error() : statusError(s);
}

Result<bool> WindowsRegistry::keyExists(RegRoot root, std::string_view path) {
    Key key;
    LSTATUS s = key.open(root, path);
    if (s == ERROR_SUCCESS) return true;
    // A missing key, or a missing parent on the way to it, is an answer here. Other failures, such
    // as denied access, stay errors because they do not show whether the key exists.
    if (s == ERROR_FILE_NOT_FOUND || s == ERROR_PATH_NOT_FOUND) return false;
    return statusError(s);
}

Result<RegValue> WindowsRegistry::value(RegRoot root, std::string_view path, std::string_view name) {
    Key key;
    if (LSTATUS s = key.open(root, path); s != ERROR_SUCCESS) return statusError(s);
    std::wstring w = widen(name);
    DWORD type = 0, size = 0;
    // Asks for the size only. A missing value fails here, skips the loop and is reported by the
    // return at the end.
    LSTATUS s = RegQueryValueExW(key.get(), w.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    // The value may grow between the two calls: ask again until it fits.
    for (int attempt = 0; attempt < 8 && (s == ERROR_SUCCESS || s == ERROR_MORE_DATA); ++attempt) {
        // The extra character also keeps the buffer non-empty for a value of size 0; with a null
        // data pointer the call would only report a size again.
        data.resize(size + sizeof(wchar_t));
        DWORD got = static_cast<DWORD>(data.size());
        s = RegQueryValueExW(key.get(), w.c_str(), nullptr, &type, data.data(), &got);
        if (s == ERROR_SUCCESS) {
            data.resize(got);
            return decodeRegistryValue(type, data);
        }
        // On ERROR_MORE_DATA got holds the size now needed. If a 10-byte value grew to 40, the
        // 12-byte buffer fails, got is 40 and the next try has 42. After eight tries the error is
        // returned.
        size = got;
    }
    return statusError(s);
}

Result<std::vector<std::string>> WindowsRegistry::subkeys(RegRoot root, std::string_view path) {
    Key key;
    if (LSTATUS s = key.open(root, path); s != ERROR_SUCCESS) return statusError(s);
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        wchar_t buf[256];  // key names are at most 255 characters
        // Set anew in each round, since the call takes the buffer's capacity in len and leaves the
        // name's length there, without the terminator.
        DWORD len = 256;
        LSTATUS s = RegEnumKeyExW(key.get(), i, buf, &len, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        if (s != ERROR_SUCCESS) return statusError(s);
        names.push_back(narrow(std::wstring_view(buf, len)));
    }
    return names;
}

Result<std::vector<std::string>> WindowsRegistry::valueNames(RegRoot root, std::string_view path) {
    Key key;
    if (LSTATUS s = key.open(root, path); s != ERROR_SUCCESS) return statusError(s);
    DWORD maxLen = 0;
    RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxLen, nullptr,
                     nullptr, nullptr);
    std::vector<std::string> names;
    // maxLen leaves out the terminator. Should the query above fail, maxLen stays 0 and the buffer
    // starts at 2 characters, then doubles in the loop until the names fit.
    std::vector<wchar_t> buf(maxLen + 2);
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(buf.size());
        LSTATUS s = RegEnumValueW(key.get(), i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (s == ERROR_NO_MORE_ITEMS) break;
        if (s == ERROR_MORE_DATA) {  // a value added meanwhile with a longer name
            buf.resize(buf.size() * 2);
            // Cancels the loop's ++i so the same index is read again. At index 0 the unsigned
            // value wraps around and the increment brings it back to 0.
            --i;
            continue;
        }
        if (s != ERROR_SUCCESS) return statusError(s);
        names.push_back(narrow(std::wstring_view(buf.data(), len)));
    }
    return names;
}

}  // namespace qv::win
