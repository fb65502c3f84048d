// A stand-in GPU management library that has every call but the utilisation one: loading it
// must fail as a whole rather than leave a call that goes nowhere.

extern "C" {

int nvmlInit_v2() { return 0; }
int nvmlShutdown() { return 0; }
int nvmlDeviceGetCount_v2(unsigned int* count)
{
    *count = 1;
    return 0;
}
int nvmlDeviceGetHandleByIndex_v2(unsigned int, void** device)
{
    *device = nullptr;
    return 0;
}
}
