/*
 * Waits m_DestroySec, then gives its object back; a null pool skips that.
 */
#include "game/floors/auto_return_pool.h"

platform::Routine AutoReturnPool::ReturnObjectPool(platform::InstancePool* objectPool) {
    co_await platform::WaitSeconds(m_DestroySec);
    if (objectPool) objectPool->GiveBack(GetObject());
}
