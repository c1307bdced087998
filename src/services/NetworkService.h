// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/JobSystem.h"

/** The home of the usage report. Velarin never opens a network connection:
    the report job does nothing and the reply record stays empty. The service
    still owns the job system, which background work of the program shares. */
class NetworkService
{
public:
    NetworkService();
    ~NetworkService();

    /** Queues the usage report, which sends nothing. */
    void queueUsageReport();

    /** The last reply of the report service, with its unread flag; always empty here. */
    struct Reply
    {
        bool unread = false;
        juce::String text;
    };

    /** Takes the reply and marks it read. */
    Reply takeReply();

    /** Whether a reply arrived that the settings menu has not shown yet. */
    bool hasUnreadReply() const;

    /** Stores a reply as unread; whatever receives one calls this. */
    void receiveReply (const juce::String& text);

    Taskel::JobSystem jobs;

private:
    mutable juce::CriticalSection replyLock;
    Reply reply;

    JUCE_DECLARE_NON_COPYABLE (NetworkService)
};
