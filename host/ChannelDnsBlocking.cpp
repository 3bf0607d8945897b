/*
 * Hands blocking and unblocking on to the wrapped block and awaits it, so failures reach the
 * caller.
 */
#include "ChannelDnsBlocking.h"

#include "DefaultDnsBlock.h"

namespace host {

QCoro::Task<> ChannelDnsBlocking::blockDefaultDns(QString deviceName) {
    co_await m_block.blockDefaultDns(std::move(deviceName));
}

QCoro::Task<> ChannelDnsBlocking::unblockDefaultDns() { co_await m_block.unblockDefaultDns(); }

} // namespace host
