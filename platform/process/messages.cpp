/*
 * Holds the process-wide message service pointer, which starts at a silent service answering every
 * box with unattendedAnswer and every input box with nothing; setMessageService swaps it, and null
 * falls back to the silent one.
 */
#include "platform/process/messages.h"

namespace platform {

namespace {

// Until the program installs real boxes nothing may block: every box takes its way out.
class SilentMessages : public MessageService {
public:
    MessageResult showMessage(const QString&, const QString&, MessageIcon,
                              MessageButtons buttons) override {
        return unattendedAnswer(buttons);
    }
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

SilentMessages g_silent;
// Starts at g_silent, so messages() never dereferences null before a service is installed.
MessageService* g_service = &g_silent;

}  // namespace

MessageResult unattendedAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return MessageResult::Ok;
        case MessageButtons::YesNo:
            return MessageResult::No;
        // OkCancel, YesNoCancel and RetryCancel all end here, giving Cancel.
        default:
            return MessageResult::Cancel;
    }
}

MessageService& messages() {
    return *g_service;
}

void setMessageService(MessageService* service) {
    g_service = service ? service : &g_silent;
}

}  // namespace platform
