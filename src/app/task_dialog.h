#pragma once
// The task dialog's published structures (TASKDIALOG_BUTTON, TASKDIALOGCONFIG
// of the Windows common controls, version 6), declared here so that the
// dialog is built and checked the same way on every build. Windows declares
// both packed to one byte; texts are UTF-16.
#include <cstdint>

namespace qv {

#pragma pack(push, 1)
struct TaskDialogButton {
    std::int32_t nButtonID = 0;
    const char16_t* pszButtonText = nullptr;
};

struct TaskDialogConfig {
    std::uint32_t cbSize = 0;
    void* hwndParent = nullptr;
    void* hInstance = nullptr;
    std::uint32_t dwFlags = 0;
    std::uint32_t dwCommonButtons = 0;
    const char16_t* pszWindowTitle = nullptr;
    const char16_t* pszMainIcon = nullptr;  // a resource number in the low 16 bits, or a text
    const char16_t* pszMainInstruction = nullptr;
    const char16_t* pszContent = nullptr;
    std::uint32_t cButtons = 0;
    const TaskDialogButton* pButtons = nullptr;
    std::int32_t nDefaultButton = 0;
    std::uint32_t cRadioButtons = 0;
    const TaskDialogButton* pRadioButtons = nullptr;
    std::int32_t nDefaultRadioButton = 0;
    const char16_t* pszVerificationText = nullptr;
    const char16_t* pszExpandedInformation = nullptr;
    const char16_t* pszExpandedControlText = nullptr;
    const char16_t* pszCollapsedControlText = nullptr;
    const char16_t* pszFooterIcon = nullptr;
    const char16_t* pszFooter = nullptr;
    void* pfCallback = nullptr;
    std::intptr_t lpCallbackData = 0;
    std::uint32_t cxWidth = 0;
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the layouts below are those of 64-bit Windows");
static_assert(sizeof(TaskDialogButton) == 12);
static_assert(sizeof(TaskDialogConfig) == 160);

inline constexpr std::uint32_t kTdfAllowDialogCancellation = 0x0008;
inline constexpr std::uint32_t kTdfUseCommandLinks = 0x0010;
inline constexpr std::uint32_t kTdfPositionRelativeToWindow = 0x1000;
inline constexpr std::uint16_t kTdInformationIcon = 0xFFFD;

// What one TaskDialogIndirect call gave.
struct TaskDialogOutcome {
    bool found = false;       // false: the function could not be looked up
    std::int32_t result = 0;  // HRESULT; 0 is S_OK
    std::int32_t button = 0;  // id of the button that closed the dialog
};

}  // namespace qv
