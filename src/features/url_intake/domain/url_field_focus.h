#pragma once

namespace korvel {

// What the URL field's view tells the intake of its keyboard focus: a field
// the person is typing in keeps its text from the clipboard pick-up, and a
// field that gains focus looks at the clipboard.
class UrlFieldFocus {
public:
    virtual ~UrlFieldFocus() = default;
    virtual void setFieldFocused(bool focused) = 0;
};

} // namespace korvel
