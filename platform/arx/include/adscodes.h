#pragma once
// Result and value-kind codes of the host's editor services.

enum {
    RTNONE = 5000, // no result: Enter on an empty line, or the end of a list
    RTREAL = 5001,
    RTPOINT = 5002,
    RTSHORT = 5003,
    RTANG = 5004,
    RTSTR = 5005,
    RTENAME = 5006,
    RTPICKS = 5007,
    RTORINT = 5008,
    RT3DPOINT = 5009,
    RTLONG = 5010,
    RTVOID = 5014,
    RTLB = 5016,
    RTLE = 5017,
    RTNIL = 5019,
    RTT = 5021,
    RTNORM = 5100, // the request succeeded
    RTERROR = -5001,
    RTCAN = -5002, // cancelled by the user
    RTREJ = -5003, // the host rejected the request
    RTFAIL = -5004,
    RTKWORD = -5005,
};
