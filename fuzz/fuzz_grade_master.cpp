// The weapon grade master file: read, then checked for its layout.
#include "fuzz/fuzz_master.h"
#include "game/weapons/weapon_master_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzMasterFile("Weapon/WeaponGradeMaster", fuzz::Text(data, size),
                         &WeaponMasterReader::ParseGradeMaster, &WeaponMasterReader::CheckGradeMaster);
    return 0;
}
