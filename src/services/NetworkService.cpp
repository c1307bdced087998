// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/NetworkService.h"

NetworkService::NetworkService() = default;
NetworkService::~NetworkService() = default;

void NetworkService::queueUsageReport()
{
    // Nothing is reported: the job runs, sends nothing and leaves the reply empty.
    jobs.pushJob (std::make_unique<Taskel::Job>());
}

NetworkService::Reply NetworkService::takeReply()
{
    const juce::ScopedLock sl (replyLock);
    auto taken = reply;
    reply.unread = false;
    return taken;
}

bool NetworkService::hasUnreadReply() const
{
    const juce::ScopedLock sl (replyLock);
    return reply.unread;
}

void NetworkService::receiveReply (const juce::String& text)
{
    const juce::ScopedLock sl (replyLock);
    reply.text = text;
    reply.unread = true;
}
