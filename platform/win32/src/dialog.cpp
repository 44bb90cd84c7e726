// The dialog manager: modal dialogs made from an extended template, their
// controls, and the form that shows them on the command line. Each control
// keeps the state its window class keeps on the platform (the check of a
// radio button, the range and position of a trackbar); the dialog procedure
// hears of presses as WM_COMMAND, as it would on a desktop.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "commctrl.h"
#include "kvconsole.h"
#include "kvformat.h"

namespace {

// A control of a dialog template, read from the platform's extended template.
struct ItemTemplate {
    int id;
    std::wstring windowClass;
    std::wstring text;
    DWORD style;
    short x, y, cx, cy;
};

struct DialogTemplate {
    DWORD style = 0;
    std::wstring caption;
    short cx = 0, cy = 0;
    WORD pointSize = 0;
    std::wstring typeFace;
    std::vector<ItemTemplate> items;
};

// Reads a DLGTEMPLATEEX with its DLGITEMTEMPLATEEX items. Every read is
// bounded by the resource's size; a template that ends early or is of the
// old kind is refused with the offset where it went wrong.
class TemplateReader {
  public:
    TemplateReader(const unsigned char* data, size_t size) : m_data(data), m_size(size) {}

    bool read(DialogTemplate& t, std::wstring& error) {
        WORD version = 0, signature = 0, count = 0;
        DWORD helpId = 0, exStyle = 0;
        short x = 0, y = 0;
        std::wstring menu, windowClass;
        if (!(get(version) && get(signature))) return fail(error, L"a template header");
        if (version != 1 || signature != 0xFFFF)
            return fail(error, L"an extended dialog template (DIALOGEX)");
        if (!(get(helpId) && get(exStyle) && get(t.style) && get(count) && get(x) && get(y) && get(t.cx) &&
              get(t.cy) && nameOrNumber(menu) && nameOrNumber(windowClass) && text(t.caption)))
            return fail(error, L"the dialog's frame, menu, class and caption");
        if (t.style & DS_SETFONT) {
            WORD weight = 0;
            unsigned char italic = 0, charset = 0;
            if (!(get(t.pointSize) && get(weight) && get(italic) && get(charset) && text(t.typeFace)))
                return fail(error, L"the dialog's font");
        }
        for (WORD i = 0; i < count; ++i) {
            m_at = (m_at + 3) & ~size_t{3};
            ItemTemplate item{};
            WORD extra = 0;
            int32_t id = 0;
            if (!(get(helpId) && get(exStyle) && get(item.style) && get(item.x) && get(item.y) &&
                  get(item.cx) && get(item.cy) && get(id) && nameOrNumber(item.windowClass) &&
                  nameOrNumber(item.text) && get(extra)) ||
                extra > m_size - m_at)
                return fail(error, L"a control");
            m_at += extra;
            item.id = id;
            t.items.push_back(std::move(item));
        }
        return true;
    }

  private:
    template <class T> bool get(T& value) {
        // The alignment before a control may step past the end.
        if (m_at > m_size || sizeof(T) > m_size - m_at) return false;
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    // A zero-terminated UTF-16 text.
    bool text(std::wstring& out) {
        out.clear();
        for (WORD unit = 0;;) {
            if (!get(unit)) return false;
            if (!unit) return true;
            if (unit >= 0xD800 && unit < 0xDC00) {
                WORD low = 0;
                if (!get(low)) return false;
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            } else {
                out += static_cast<wchar_t>(unit);
            }
        }
    }
    // Nothing, a number (0xFFFF and the number; classes by their atom) or a text.
    bool nameOrNumber(std::wstring& out) {
        WORD first = 0;
        if (!get(first)) return false;
        if (first == 0) {
            out.clear();
            return true;
        }
        if (first == 0xFFFF) {
            WORD number = 0;
            if (!get(number)) return false;
            static const wchar_t* const atoms[] = {L"Button",  L"Edit",      L"Static",
                                                   L"ListBox", L"ScrollBar", L"ComboBox"};
            out = number >= 0x80 && number <= 0x85 ? atoms[number - 0x80] : std::to_wstring(number);
            return true;
        }
        m_at -= sizeof first;
        return text(out);
    }
    bool fail(std::wstring& error, const wchar_t* expected) {
        error = kvwin32::Format(L"expected %s at byte %d", expected, static_cast<int>(m_at));
        return false;
    }

    const unsigned char* m_data;
    size_t m_size;
    size_t m_at = 0;
};

enum class ControlKind { pushButton, radioButton, trackbar, staticText, etchedLine, other };

struct Dialog;

// A control of a showing dialog. Its address is its window handle.
struct Control {
    const ItemTemplate* item;
    ControlKind kind;
    Dialog* dialog;
    bool checked = false;
    int position = 0;
    int minimum = 0;
    int maximum = 100;
};

// A showing dialog. Its address is its window handle.
struct Dialog {
    DialogTemplate dialogTemplate;
    std::vector<Control> controls;
    DLGPROC procedure;
    bool ended = false;
    INT_PTR result = 0;

    Dialog(DialogTemplate t, DLGPROC dialogProcedure);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
};

std::set<const Control*>& LiveControls() {
    static std::set<const Control*> live;
    return live;
}

std::set<const Dialog*>& LiveDialogs() {
    static std::set<const Dialog*> live;
    return live;
}

ControlKind KindOf(const ItemTemplate& item) {
    const std::wstring& windowClass = item.windowClass;
    if (_wcsicmp(windowClass.c_str(), L"Button") == 0) {
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return ControlKind::pushButton;
        case BS_AUTORADIOBUTTON:
            return ControlKind::radioButton;
        default:
            return ControlKind::other;
        }
    }
    if (_wcsicmp(windowClass.c_str(), TRACKBAR_CLASSW) == 0) return ControlKind::trackbar;
    if (_wcsicmp(windowClass.c_str(), L"Static") == 0)
        return (item.style & SS_TYPEMASK) == SS_ETCHEDHORZ ? ControlKind::etchedLine
                                                           : ControlKind::staticText;
    return ControlKind::other;
}

Dialog::Dialog(DialogTemplate t, DLGPROC dialogProcedure)
    : dialogTemplate(std::move(t)), procedure(dialogProcedure) {
    controls.reserve(dialogTemplate.items.size());
    for (const ItemTemplate& item : dialogTemplate.items)
        controls.push_back({&item, KindOf(item), this});
    LiveDialogs().insert(this);
    for (const Control& c : controls)
        LiveControls().insert(&c);
}

Dialog::~Dialog() {
    for (const Control& c : controls)
        LiveControls().erase(&c);
    LiveDialogs().erase(this);
}

Control* ControlFromHandle(HWND window) {
    auto* control = reinterpret_cast<Control*>(window);
    return LiveControls().count(control) ? control : nullptr;
}

Dialog* DialogFromHandle(HWND window) {
    auto* dialog = reinterpret_cast<Dialog*>(window);
    return LiveDialogs().count(dialog) ? dialog : nullptr;
}

HWND HandleOf(const Control& control) {
    return reinterpret_cast<HWND>(const_cast<Control*>(&control));
}

HWND HandleOf(const Dialog& dialog) {
    return reinterpret_cast<HWND>(const_cast<Dialog*>(&dialog));
}

int Clamp(int value, int minimum, int maximum) {
    return std::max(minimum, std::min(value, maximum));
}

// A control's text as the user reads it: '&' marks a mnemonic, "&&" a '&'.
std::wstring Label(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t* p = text.c_str(); *p; ++p) {
        if (*p == L'&') {
            if (p[1] != L'&') continue;
            ++p;
        }
        out += *p;
    }
    return out;
}

// ---- The console form ---------------------------------------------------------

// The text above a trackbar names it: the nearest static text whose bottom
// edge lies above the trackbar and that overlaps it horizontally.
const Control* NameOf(const std::vector<Control>& controls, const Control& trackbar) {
    const Control* best = nullptr;
    for (const Control& c : controls) {
        if (c.kind != ControlKind::staticText || c.item->text.empty()) continue;
        const ItemTemplate& s = *c.item;
        const ItemTemplate& t = *trackbar.item;
        if (s.y + s.cy > t.y || s.x >= t.x + t.cx || s.x + s.cx <= t.x) continue;
        if (!best || s.y > best->item->y) best = &c;
    }
    return best;
}

std::wstring TrackbarName(const std::vector<Control>& controls, const Control& trackbar) {
    const Control* name = NameOf(controls, trackbar);
    return name ? Label(name->item->text) : std::to_wstring(trackbar.item->id);
}

// Words wrapped to lines of at most width characters.
std::vector<std::wstring> Wrapped(const std::wstring& text, size_t width) {
    std::vector<std::wstring> lines;
    std::wstring line;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(L' ', start);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? L"" : L" ") + word;
        start = end + 1;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// The form: the caption, then the controls row by row in reading order,
// each at the column its position gives (four dialog units a character).
std::wstring RenderForm(const DialogTemplate& t, const std::vector<Control>& controls) {
    std::vector<const Control*> shown;
    std::set<const Control*> names;
    for (const Control& c : controls)
        if (c.kind == ControlKind::trackbar)
            if (const Control* name = NameOf(controls, c)) names.insert(name);
    for (const Control& c : controls)
        if (c.kind != ControlKind::other && !names.count(&c)) shown.push_back(&c);
    std::stable_sort(shown.begin(), shown.end(), [](const Control* a, const Control* b) {
        return a->item->y != b->item->y ? a->item->y < b->item->y : a->item->x < b->item->x;
    });

    std::wstring form = L"\n== " + Label(t.caption) + L" ==\n";
    for (size_t i = 0; i < shown.size();) {
        size_t end = i;
        while (end < shown.size() && shown[end]->item->y == shown[i]->item->y)
            ++end;
        std::vector<std::wstring> lines(1);
        for (size_t k = i; k < end; ++k) {
            const Control& c = *shown[k];
            const size_t column = static_cast<size_t>(std::max<short>(0, c.item->x)) / 4;
            std::vector<std::wstring> texts;
            switch (c.kind) {
            case ControlKind::pushButton:
                texts = {L"[" + Label(c.item->text) + L"]"};
                break;
            case ControlKind::radioButton:
                texts = {std::wstring(c.checked ? L"(o) " : L"( ) ") + Label(c.item->text)};
                break;
            case ControlKind::trackbar:
                texts = {kvwin32::Format(L"%s = %d (%d to %d)", TrackbarName(controls, c).c_str(), c.position,
                                         c.minimum, c.maximum)};
                break;
            case ControlKind::etchedLine:
                texts = {std::wstring(std::max<size_t>(1, c.item->cx / 4), L'-')};
                break;
            default:
                texts = c.item->cy > 8 ? Wrapped(Label(c.item->text), std::max<size_t>(20, c.item->cx / 4))
                                       : std::vector<std::wstring>{Label(c.item->text)};
                break;
            }
            if (lines.size() < texts.size()) lines.resize(texts.size());
            for (size_t l = 0; l < texts.size(); ++l) {
                std::wstring& line = lines[l];
                if (line.size() < column)
                    line.append(column - line.size(), L' ');
                else if (!line.empty())
                    line += L"  ";
                line += texts[l];
            }
        }
        for (const std::wstring& line : lines)
            form += line + L"\n";
        i = end;
    }
    return form;
}

// A press of a button, as the dialog procedure hears of it.
void Press(Dialog& dialog, const Control& button) {
    dialog.procedure(HandleOf(dialog), WM_COMMAND, MAKEWPARAM(button.item->id, BN_CLICKED),
                     reinterpret_cast<LPARAM>(HandleOf(button)));
}

// Escape, the end of the input and the close box all cancel: the dialog
// procedure hears IDCANCEL, and a dialog it does not end ends all the same,
// since no answer is left to end it.
void Cancel(Dialog& dialog) {
    kvconsole::Write(L"*Cancel*\n");
    dialog.procedure(HandleOf(dialog), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!dialog.ended) EndDialog(HandleOf(dialog), IDCANCEL);
}

// name = position: a trackbar by the text above it (or its start) or by its id.
void MoveTrackbar(Dialog& dialog, const std::wstring& answer, size_t equals) {
    std::vector<Control*> trackbars;
    std::vector<kvconsole::Choice> names;
    for (Control& c : dialog.controls)
        if (c.kind == ControlKind::trackbar) {
            trackbars.push_back(&c);
            names.push_back({TrackbarName(dialog.controls, c), std::to_wstring(c.item->id)});
        }
    const std::wstring name = kvconsole::Trimmed(answer.substr(0, equals));
    const std::wstring value = kvconsole::Trimmed(answer.substr(equals + 1));
    const kvconsole::Match match = kvconsole::MatchChoice(names, name);
    wchar_t* end = nullptr;
    const long position = std::wcstol(value.c_str(), &end, 10);
    if (match.count != 1) {
        kvconsole::Write(L"No single setting is named \"" + name + L"\".\n");
    } else if (value.empty() || !end || *end) {
        kvconsole::Write(L"Please give a whole number after \"=\".\n");
    } else {
        Control& trackbar = *trackbars[match.index];
        SendMessageW(HandleOf(trackbar), TBM_SETPOS, TRUE,
                     static_cast<LPARAM>(std::max(-32768L, std::min(position, 32767L))));
        kvconsole::Write(kvwin32::Format(L"%s = %d\n", names[match.index].text.c_str(), trackbar.position));
    }
}

// An automatic radio button clears the others of its group.
void Check(Dialog& dialog, Control& chosen) {
    std::vector<Control>& controls = dialog.controls;
    auto first = controls.begin() + (&chosen - controls.data());
    while (first != controls.begin() && !(first->item->style & WS_GROUP))
        --first;
    for (auto c = first; c != controls.end() && (c == first || !(c->item->style & WS_GROUP)); ++c)
        if (c->kind == ControlKind::radioButton) c->checked = false;
    chosen.checked = true;
}

void RunForm(Dialog& dialog) {
    std::vector<Control>& controls = dialog.controls;
    const Control* defaultButton = nullptr;
    std::wstring buttons;
    std::vector<Control*> choices;
    std::vector<kvconsole::Choice> texts;
    for (Control& c : controls) {
        if (c.kind == ControlKind::pushButton) {
            if ((c.item->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !defaultButton) defaultButton = &c;
            buttons += (buttons.empty() ? L"" : L"/") + Label(c.item->text);
        }
        if (c.kind == ControlKind::pushButton || c.kind == ControlKind::radioButton) {
            choices.push_back(&c);
            texts.push_back({Label(c.item->text), std::to_wstring(c.item->id)});
        }
    }
    std::wstring prompt = L"Option, name = value";
    if (!buttons.empty()) prompt += L" or " + buttons;
    if (defaultButton) prompt += L" <" + Label(defaultButton->item->text) + L">";
    prompt += L": ";

    kvconsole::Write(RenderForm(dialog.dialogTemplate, controls));
    while (!dialog.ended) {
        std::wstring answer;
        if (!kvconsole::ReadAnswer(prompt, answer)) {
            Cancel(dialog);
            break;
        }
        if (answer.empty()) {
            if (defaultButton) Press(dialog, *defaultButton);
            continue;
        }
        if (answer == L"?") {
            kvconsole::Write(RenderForm(dialog.dialogTemplate, controls));
            continue;
        }
        const size_t equals = answer.find(L'=');
        if (equals != std::wstring::npos) {
            MoveTrackbar(dialog, answer, equals);
            continue;
        }
        // A button or an option: its text, a start of it that no other has, or its id.
        const kvconsole::Match match = kvconsole::MatchChoice(texts, answer);
        if (match.count != 1) {
            kvconsole::Write(match.count == 0 ? L"No option or button is called \"" + answer + L"\".\n"
                                              : L"\"" + answer + L"\" names more than one option.\n");
            continue;
        }
        Control& chosen = *choices[match.index];
        if (chosen.kind == ControlKind::radioButton) Check(dialog, chosen);
        Press(dialog, chosen);
    }
}

} // namespace

INT_PTR DialogBoxParamW(HINSTANCE module, LPCWSTR templateName, HWND, DLGPROC dialogProcedure,
                        LPARAM initParam) {
    const HRSRC resource = FindResourceW(module, templateName, RT_DIALOG);
    const auto* data =
        resource ? static_cast<const unsigned char*>(LockResource(LoadResource(module, resource))) : nullptr;
    if (!data || !dialogProcedure) {
        if (!dialogProcedure) SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    DialogTemplate dialogTemplate;
    std::wstring error;
    if (!TemplateReader(data, SizeofResource(module, resource)).read(dialogTemplate, error)) {
        const std::wstring name = IS_INTRESOURCE(templateName)
                                      ? std::to_wstring(reinterpret_cast<uintptr_t>(templateName))
                                      : std::wstring(templateName);
        kvconsole::Write(kvwin32::Format(L"\nDialog %s cannot be shown: its template is damaged (%s).\n",
                                         name.c_str(), error.c_str()));
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    Dialog dialog(std::move(dialogTemplate), dialogProcedure);
    dialogProcedure(HandleOf(dialog), WM_INITDIALOG, 0, initParam);
    if (!dialog.ended) RunForm(dialog);
    return dialog.result;
}

BOOL EndDialog(HWND window, INT_PTR result) {
    Dialog* dialog = DialogFromHandle(window);
    if (!dialog) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    dialog->ended = true;
    dialog->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND window, int id) {
    if (Dialog* dialog = DialogFromHandle(window))
        for (const Control& c : dialog->controls)
            if (c.item->id == id && id != IDC_STATIC) return HandleOf(c);
    return nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    const Control* control = ControlFromHandle(window);
    if (!control || command != GW_HWNDNEXT) return nullptr;
    const std::vector<Control>& siblings = control->dialog->controls;
    const size_t next = static_cast<size_t>(control - siblings.data()) + 1;
    return next < siblings.size() ? HandleOf(siblings[next]) : nullptr;
}

LONG GetWindowLongW(HWND window, int index) {
    if (index != GWL_STYLE) return 0;
    if (const Control* control = ControlFromHandle(window)) return static_cast<LONG>(control->item->style);
    if (const Dialog* dialog = DialogFromHandle(window))
        return static_cast<LONG>(dialog->dialogTemplate.style);
    return 0;
}

BOOL IsWindow(HWND window) {
    return ControlFromHandle(window) || DialogFromHandle(window);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlFromHandle(window);
    if (!control) return 0;
    switch (control->kind) {
    case ControlKind::radioButton:
        if (message == WM_GETDLGCODE) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (message == BM_GETCHECK) return control->checked ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK) control->checked = wParam == BST_CHECKED;
        return 0;
    case ControlKind::pushButton:
        return message == WM_GETDLGCODE ? DLGC_BUTTON : 0;
    case ControlKind::trackbar:
        switch (message) {
        case TBM_GETPOS:
            return control->position;
        case TBM_GETRANGEMIN:
            return control->minimum;
        case TBM_GETRANGEMAX:
            return control->maximum;
        case TBM_SETPOS:
            control->position = Clamp(static_cast<int>(lParam), control->minimum, control->maximum);
            return 0;
        case TBM_SETRANGE:
            control->minimum = static_cast<short>(lParam & 0xFFFF);
            control->maximum = static_cast<short>((lParam >> 16) & 0xFFFF);
            break;
        case TBM_SETRANGEMIN:
            control->minimum = static_cast<int>(lParam);
            break;
        case TBM_SETRANGEMAX:
            control->maximum = static_cast<int>(lParam);
            break;
        default:
            return 0;
        }
        // A new range keeps the thumb inside it.
        control->position =
            Clamp(control->position, control->minimum, std::max(control->minimum, control->maximum));
        return 0;
    default:
        return 0;
    }
}
