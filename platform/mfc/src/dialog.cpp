#include <algorithm>
#include <cstring>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "afxcmn.h"
#include "afxwin.h"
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

// A control of a showing dialog. Its address is its window handle.
struct Control {
    const ItemTemplate* item;
    ControlKind kind;
    bool checked = false;
    int position = 0;
    int minimum = 0;
    int maximum = 100;
    CWnd* attached = nullptr;                       // the control object DDX_Control attached
    const std::vector<Control>* siblings = nullptr; // the dialog's controls, in template order
};

std::set<const Control*>& LiveControls() {
    static std::set<const Control*> live;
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

Control* ControlFromHandle(HWND window) {
    auto* control = reinterpret_cast<Control*>(window);
    return LiveControls().count(control) ? control : nullptr;
}

HWND HandleOf(const Control& control) {
    return reinterpret_cast<HWND>(const_cast<Control*>(&control));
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

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(static_cast<wint_t>(c)));
    return text;
}

std::wstring Trimmed(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
    return !prefix.empty() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

// ---- Dialog window ------------------------------------------------------------

struct CDialog::Window {
    DialogTemplate dialogTemplate;
    std::vector<Control> controls;

    explicit Window(DialogTemplate t) : dialogTemplate(std::move(t)) {
        controls.reserve(dialogTemplate.items.size());
        for (const ItemTemplate& item : dialogTemplate.items)
            controls.push_back({&item, KindOf(item)});
        for (Control& c : controls) {
            c.siblings = &controls;
            LiveControls().insert(&c);
        }
    }
    ~Window() {
        for (Control& c : controls) {
            // The control objects outlive their windows, as on the platform.
            if (c.attached) c.attached->m_hWnd = nullptr;
            LiveControls().erase(&c);
        }
    }
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Control* find(int id) {
        for (Control& c : controls)
            if (c.item->id == id && id != IDC_STATIC) return &c;
        return nullptr;
    }
};

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Control* control = ControlFromHandle(window);
    if (!control) return 0;
    switch (control->kind) {
    case ControlKind::radioButton:
        if (message == BM_GETCHECK) return control->checked ? BST_CHECKED : BST_UNCHECKED;
        if (message == BM_SETCHECK) control->checked = wParam == BST_CHECKED;
        return 0;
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

HINSTANCE AfxFindResourceHandle(LPCWSTR name, LPCWSTR type) {
    const HINSTANCE current = AfxGetResourceHandle();
    if (FindResourceW(current, name, type)) return current;
    for (bool system : {false, true})
        for (CDynLinkLibrary* library : AfxDynLinkLibraries())
            if (static_cast<bool>(library->m_bSystem) == system && library->m_hResource &&
                FindResourceW(library->m_hResource, name, type))
                return library->m_hResource;
    return current;
}

// ---- CDialog ------------------------------------------------------------------

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

namespace {
const AFX_MSGMAP_ENTRY dialogEntries[] = {
    {WM_COMMAND, BN_CLICKED, IDOK, IDOK, 0, &CDialog::OnOK},
    {WM_COMMAND, BN_CLICKED, IDCANCEL, IDCANCEL, 0, &CDialog::OnCancel},
    {0, 0, 0, 0, 0, nullptr},
};
const AFX_MSGMAP* NoBaseMap() {
    return nullptr;
}
const AFX_MSGMAP dialogMap = {NoBaseMap, dialogEntries};
} // namespace

const AFX_MSGMAP* CDialog::GetThisMessageMap() {
    return &dialogMap;
}
const AFX_MSGMAP* CDialog::GetMessageMap() const {
    return GetThisMessageMap();
}

bool CDialog::DispatchCommand(UINT id) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap())
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e)
            if (e->nMessage == WM_COMMAND && e->nCode == BN_CLICKED && id >= e->nID && id <= e->nLastID) {
                (this->*(e->pfn))();
                return true;
            }
    return false;
}

INT_PTR CDialog::DoModal() {
    const LPCWSTR name = MAKEINTRESOURCEW(m_nIDTemplate);
    const HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    const HRSRC resource = FindResourceW(module, name, RT_DIALOG);
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, resource)));
    if (!resource || !data) {
        kvconsole::Write(kvwin32::Format(
            L"\nDialog %u cannot be shown: the resource modules hold no dialog template %u.\n", m_nIDTemplate,
            m_nIDTemplate));
        return -1;
    }
    DialogTemplate dialogTemplate;
    std::wstring error;
    if (!TemplateReader(data, SizeofResource(module, resource)).read(dialogTemplate, error)) {
        kvconsole::Write(kvwin32::Format(L"\nDialog %u cannot be shown: its template is damaged (%s).\n",
                                         m_nIDTemplate, error.c_str()));
        return -1;
    }
    m_window = std::make_unique<Window>(std::move(dialogTemplate));
    m_hWnd = reinterpret_cast<HWND>(m_window.get());
    m_nModalResult = -1;
    OnInitDialog();
    RunForm();
    m_window.reset();
    m_hWnd = nullptr;
    return m_nModalResult;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    ExchangeDialogData(&exchange);
    return exchange.m_failed ? FALSE : TRUE;
}

void CDialog::ExchangeDialogData(CDataExchange*) {}

void CDialog::EndDialog(int result) {
    m_nModalResult = result;
}

void CDialog::GetDlgItem(int id, HWND* window) const {
    Control* control = m_window ? m_window->find(id) : nullptr;
    *window = control ? HandleOf(*control) : nullptr;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// ---- The console form ---------------------------------------------------------

namespace {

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

} // namespace

void CDialog::RunForm() {
    std::vector<Control>& controls = m_window->controls;
    const Control* defaultButton = nullptr;
    std::wstring buttons;
    for (const Control& c : controls)
        if (c.kind == ControlKind::pushButton) {
            if ((c.item->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && !defaultButton) defaultButton = &c;
            buttons += (buttons.empty() ? L"" : L"/") + Label(c.item->text);
        }
    std::wstring prompt = L"Option, name = value";
    if (!buttons.empty()) prompt += L" or " + buttons;
    if (defaultButton) prompt += L" <" + Label(defaultButton->item->text) + L">";
    prompt += L": ";

    kvconsole::Write(RenderForm(m_window->dialogTemplate, controls));
    while (m_nModalResult == -1) {
        std::wstring answer;
        // Escape, the end of the input and the close box all cancel.
        if (!kvconsole::ReadLine(prompt, answer)) {
            kvconsole::Write(L"*Cancel*\n");
            DispatchCommand(IDCANCEL);
            if (m_nModalResult == -1) EndDialog(IDCANCEL);
            break;
        }
        answer = Trimmed(answer);
        if (answer.empty()) {
            if (defaultButton) DispatchCommand(static_cast<UINT>(defaultButton->item->id));
            continue;
        }
        if (answer == L"?") {
            kvconsole::Write(RenderForm(m_window->dialogTemplate, controls));
            continue;
        }
        const size_t equals = answer.find(L'=');
        if (equals != std::wstring::npos) {
            // name = position: a trackbar by the text above it (or its start) or by its id.
            const std::wstring name = Lower(Trimmed(answer.substr(0, equals)));
            const std::wstring value = Trimmed(answer.substr(equals + 1));
            std::vector<Control*> matches;
            for (Control& c : controls)
                if (c.kind == ControlKind::trackbar && (StartsWith(Lower(TrackbarName(controls, c)), name) ||
                                                        name == std::to_wstring(c.item->id)))
                    matches.push_back(&c);
            wchar_t* end = nullptr;
            const long position = std::wcstol(value.c_str(), &end, 10);
            if (matches.size() != 1) {
                kvconsole::Write(L"No single setting is named \"" + Trimmed(answer.substr(0, equals)) +
                                 L"\".\n");
            } else if (value.empty() || !end || *end) {
                kvconsole::Write(L"Please give a whole number after \"=\".\n");
            } else {
                SendMessageW(HandleOf(*matches.front()), TBM_SETPOS, TRUE,
                             static_cast<LPARAM>(std::max(-32768L, std::min(position, 32767L))));
                kvconsole::Write(kvwin32::Format(L"%s = %d\n",
                                                 TrackbarName(controls, *matches.front()).c_str(),
                                                 matches.front()->position));
            }
            continue;
        }
        // A button or an option: its text, a start of it that no other has, or its id.
        const std::wstring wanted = Lower(answer);
        std::vector<Control*> matches;
        for (Control& c : controls) {
            if (c.kind != ControlKind::pushButton && c.kind != ControlKind::radioButton) continue;
            const std::wstring text = Lower(Label(c.item->text));
            if (text == wanted || wanted == std::to_wstring(c.item->id)) {
                matches.assign(1, &c);
                break;
            }
            if (StartsWith(text, wanted)) matches.push_back(&c);
        }
        if (matches.size() != 1) {
            kvconsole::Write(matches.empty() ? L"No option or button is called \"" + answer + L"\".\n"
                                             : L"\"" + answer + L"\" names more than one option.\n");
            continue;
        }
        Control& chosen = *matches.front();
        if (chosen.kind == ControlKind::pushButton) {
            DispatchCommand(static_cast<UINT>(chosen.item->id));
            continue;
        }
        // An automatic radio button clears the others of its group.
        auto it = controls.begin() + (&chosen - controls.data());
        auto first = it;
        while (first != controls.begin() && !(first->item->style & WS_GROUP))
            --first;
        for (auto c = first; c != controls.end() && (c == first || !(c->item->style & WS_GROUP)); ++c)
            if (c->kind == ControlKind::radioButton) c->checked = false;
        chosen.checked = true;
    }
}

// ---- Data exchange ------------------------------------------------------------

CDataExchange::CDataExchange(CDialog* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = nullptr;
    if (m_pDlgWnd) m_pDlgWnd->GetDlgItem(id, &control);
    if (!control) {
        if (!m_failed)
            kvconsole::Write(kvwin32::Format(L"\nThe dialog has no control %d to exchange data with.\n", id));
        m_failed = true;
    }
    return control;
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
    if (control.m_hWnd) return;
    const HWND window = exchange->PrepareCtrl(id);
    if (!window) return;
    control.m_hWnd = window;
    ControlFromHandle(window)->attached = &control;
}

void DDX_Radio(CDataExchange* exchange, int id, int& value) {
    const HWND start = exchange->PrepareCtrl(id);
    if (!start) return;
    if (exchange->m_bSaveAndValidate) value = -1;
    const Control* first = ControlFromHandle(start);
    const Control* end = first->siblings->data() + first->siblings->size();
    int button = 0;
    for (const Control* c = first; c != end && (c == first || !(c->item->style & WS_GROUP)); ++c) {
        if (c->kind != ControlKind::radioButton) continue;
        if (exchange->m_bSaveAndValidate) {
            if (SendMessageW(HandleOf(*c), BM_GETCHECK, 0, 0)) value = button;
        } else {
            SendMessageW(HandleOf(*c), BM_SETCHECK, button == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++button;
    }
}

void DDX_Slider(CDataExchange* exchange, int id, int& value) {
    const HWND control = exchange->PrepareCtrl(id);
    if (!control) return;
    if (exchange->m_bSaveAndValidate)
        value = static_cast<int>(SendMessageW(control, TBM_GETPOS, 0, 0));
    else
        SendMessageW(control, TBM_SETPOS, TRUE, value);
}

// ---- CSliderCtrl --------------------------------------------------------------

CSliderCtrl::~CSliderCtrl() {
    if (Control* control = ControlFromHandle(m_hWnd))
        if (control->attached == this) control->attached = nullptr;
}

LRESULT CSliderCtrl::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageW(m_hWnd, message, wParam, lParam);
}

void CSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw) {
    SendMessage(TBM_SETRANGEMIN, FALSE, minimum);
    SendMessage(TBM_SETRANGEMAX, redraw, maximum);
}

void CSliderCtrl::GetRange(int& minimum, int& maximum) const {
    minimum = static_cast<int>(SendMessageW(m_hWnd, TBM_GETRANGEMIN, 0, 0));
    maximum = static_cast<int>(SendMessageW(m_hWnd, TBM_GETRANGEMAX, 0, 0));
}

void CSliderCtrl::SetPos(int position) {
    SendMessage(TBM_SETPOS, TRUE, position);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(SendMessageW(m_hWnd, TBM_GETPOS, 0, 0));
}
