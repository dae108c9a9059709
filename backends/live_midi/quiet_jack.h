// JACK's library writes its complaints and news on standard error ("Cannot connect to server
// socket err = No such file or directory", "JackShmReadWritePtr::~JackShmReadWritePtr"); the
// program says itself what went wrong, once and clearly. From the first call on, they go nowhere.
#pragma once

namespace qel::io {

void QuietJack();

}  // namespace qel::io
