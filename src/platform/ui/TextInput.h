#pragma once
// What the keyboard types into: text fields and text views. The test driver and the keyboard find the
// first responder's TextInput and type through it, so the delegate questions are asked as on the phone.
#include <string>

namespace ui {

enum class KeyboardType {
    Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, DecimalPad,
    Twitter, WebSearch,
};
enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class AutocorrectionType { Default, No, Yes };
enum class AutocapitalizationType { None, Words, Sentences, AllCharacters };

extern const char* const TextFieldTextDidBeginEditingNotification;
extern const char* const TextFieldTextDidChangeNotification;
extern const char* const TextFieldTextDidEndEditingNotification;
extern const char* const TextViewTextDidBeginEditingNotification;
extern const char* const TextViewTextDidChangeNotification;
extern const char* const TextViewTextDidEndEditingNotification;

class TextInput {
public:
    virtual ~TextInput() = default;
    // One keystroke (or one committed input-method text) at the caret, after the delegate agrees.
    // False when the input refused it.
    virtual bool insertText(const std::string& text) = 0;
    // The backspace key: removes the last character.
    virtual bool deleteBackward() = 0;
    // The return key.
    virtual void pressReturn() = 0;
    virtual bool isSecureTextEntry() const { return false; }
    virtual KeyboardType keyboardType() const { return KeyboardType::Default; }
    virtual ReturnKeyType returnKeyType() const { return ReturnKeyType::Default; }
};

} // namespace ui
