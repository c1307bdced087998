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
