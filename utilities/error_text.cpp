// Texts of the host's error statuses and the module's last-error text.
#include "utilities.h"

namespace {

// Dense by status value; a value without a text holds null.
const wchar_t* const StatusTexts[433] = {
    L"Success",                              // 0
    L"Not Yet Implemented",                  // 1
    L"Not Applicable",                       // 2
    L"Invalid Input",                        // 3
    L"Ambiguous Input",                      // 4
    L"Ambiguous Output",                     // 5
    L"Out Of Memory",                        // 6
    L"Buffer Too Small",                     // 7
    L"Invalid Open State",                   // 8
    L"Entity In Inactive Layout",            // 9
    L"Handle Exists",                        // 10
    L"Null Handle",                          // 11
    L"Broken Handle",                        // 12
    L"Unknown Handle",                       // 13
    L"Handle In Use",                        // 14
    L"Null Object Pointer",                  // 15
    L"Null Object Id",                       // 16
    L"Null Block Name",                      // 17
    L"Container Not Empty",                  // 18
    nullptr,                                 // 19
    L"Null Entity Pointer",                  // 20
    L"Illegal Entity Type",                  // 21
    L"Key Not Found",                        // 22
    L"Duplicate Key",                        // 23
    L"Invalid Index",                        // 24
    L"Duplicate Index",                      // 25
    L"Already In Db",                        // 26
    L"Out Of Disk",                          // 27
    L"Deleted Entry",                        // 28
    L"Negative Value Not Allowed",           // 29
    L"Invalid Extents",                      // 30
    L"Invalid Ads Name",                     // 31
    L"Invalid Symbol Table Name",            // 32
    L"Invalid Key",                          // 33
    L"Wrong Object Type",                    // 34
    L"Wrong Database",                       // 35
    L"Object To Be Deleted",                 // 36
    L"Invalid Dwg Version",                  // 37
    L"Anonymous Entry",                      // 38
    L"Illegal Replacement",                  // 39
    L"End Of Object",                        // 40
    L"End Of File",                          // 41
    L"Is Reading",                           // 42
    L"Is Writing",                           // 43
    L"Not Open For Read",                    // 44
    L"Not Open For Write",                   // 45
    L"Not That Kind Of Class",               // 46
    L"Invalid Block Name",                   // 47
    L"Missing Dxf Field",                    // 48
    L"Duplicate Dxf Field",                  // 49
    L"Invalid Dxf Code",                     // 50
    L"Invalid Res Buf",                      // 51
    L"Bad Dxf Sequence",                     // 52
    L"Filer Error",                          // 53
    L"Vertex After Face",                    // 54
    L"Invalid Face Vertex Index",            // 55
    L"Invalid Mesh Vertex Index",            // 56
    L"Other Objects Busy",                   // 57
    L"Must First Add Block To Db",           // 58
    L"Cannot Nest Block Defs",               // 59
    L"Dwg Recovered OK",                     // 60
    L"Dwg Not Recoverable",                  // 61
    L"Dxf Partially Read",                   // 62
    L"Dxf Read Aborted",                     // 63
    L"Dxb Partially Read",                   // 64
    L"Dwg CRC Does Not Match",               // 65
    L"Dwg Sentinel Does Not Match",          // 66
    L"Dwg Object Improperly Read",           // 67
    L"No Input Filer",                       // 68
    L"Dwg Needs A Full Save",                // 69
    L"Dxb Read Aborted",                     // 70
    L"File Locked By ACAD",                  // 71
    L"File Access Err",                      // 72
    L"File System Err",                      // 73
    L"File Internal Err",                    // 74
    L"File Too Many Open",                   // 75
    L"File Not Found",                       // 76
    L"Dwk Lock File Found",                  // 77
    nullptr,                                 // 78
    nullptr,                                 // 79
    L"Was Erased",                           // 80
    L"Permanently Erased",                   // 81
    L"Was Open For Read",                    // 82
    L"Was Open For Write",                   // 83
    L"Was Open For Undo",                    // 84
    L"Was Notifying",                        // 85
    L"Was Open For Notify",                  // 86
    L"On Locked Layer",                      // 87
    L"Must Open Thru Owner",                 // 88
    L"Subentities Still Open",               // 89
    L"At Max Readers",                       // 90
    L"Is Write Protected",                   // 91
    L"Is XRef Object",                       // 92
    L"Not An Entity",                        // 93
    L"Had Multiple Readers",                 // 94
    L"Duplicate Record Name",                // 95
    L"XRef Dependent",                       // 96
    L"Self Reference",                       // 97
    L"Missing Symbol Table",                 // 98
    L"Missing Symbol Table Rec",             // 99
    L"Was Not Open For Write",               // 100
    L"Close Was Notifying",                  // 101
    L"Close Modify Aborted",                 // 102
    L"Close Partial Failure",                // 103
    L"Close Fail Object Damaged",            // 104
    L"Cannot Be Erased By Caller",           // 105
    L"Cannot Be Resurrected",                // 106
    nullptr,                                 // 107
    nullptr,                                 // 108
    nullptr,                                 // 109
    L"Insert After",                         // 110
    nullptr,                                 // 111
    nullptr,                                 // 112
    nullptr,                                 // 113
    nullptr,                                 // 114
    nullptr,                                 // 115
    nullptr,                                 // 116
    nullptr,                                 // 117
    nullptr,                                 // 118
    nullptr,                                 // 119
    L"Fixed All Errors",                     // 120
    nullptr,                                 // 121
    L"Left Errors Unfixed",                  // 122
    L"Unrecoverable Errors",                 // 123
    L"No Database",                          // 124
    L"Xdata Size Exceeded",                  // 125
    L"Regapp Id Not Found",                  // 126
    L"Repeat Entity",                        // 127
    L"Record Not In Table",                  // 128
    L"Iterator Done",                        // 129
    L"Null Iterator",                        // 130
    L"Not In Block",                         // 131
    L"Owner Not In Database",                // 132
    L"Owner Not Open For Read",              // 133
    L"Owner Not Open For Write",             // 134
    L"Explode Before Transform",             // 135
    L"Cannot Scale Non Uniformly",           // 136
    L"Not In Database",                      // 137
    L"Not Current Database",                 // 138
    L"Is An Entity",                         // 139
    L"Cannot Change Active Viewport",        // 140
    L"Not In Paperspace",                    // 141
    L"Command Was In Progress",              // 142
    nullptr,                                 // 143
    nullptr,                                 // 144
    nullptr,                                 // 145
    nullptr,                                 // 146
    nullptr,                                 // 147
    nullptr,                                 // 148
    nullptr,                                 // 149
    L"General Modeling Failure",             // 150
    L"Out Of Range",                         // 151
    L"Non Coplanar Geometry",                // 152
    L"Degenerate Geometry",                  // 153
    L"Invalid Axis",                         // 154
    L"Point Not On Entity",                  // 155
    L"Singular Point",                       // 156
    L"Invalid Offset",                       // 157
    L"Non Planar Entity",                    // 158
    L"Cannot Explode Entity",                // 159
    L"String Too Long",                      // 160
    L"Invalid Sym Table Flag",               // 161
    L"Undefined Line Type",                  // 162
    L"Invalid Text Style",                   // 163
    L"Too Few Line Type Elements",           // 164
    L"Too Many Line Type Elements",          // 165
    L"Excessive Item Count",                 // 166
    L"Ignored Linetype Redef",               // 167
    L"Bad UCS",                              // 168
    L"Bad Paperspace View",                  // 169
    L"Some Input Data Left Unread",          // 170
    L"No Internal Space",                    // 171
    L"Invalid Dim Style",                    // 172
    L"Invalid Layer",                        // 173
    nullptr,                                 // 174
    nullptr,                                 // 175
    nullptr,                                 // 176
    nullptr,                                 // 177
    nullptr,                                 // 178
    nullptr,                                 // 179
    L"User Break",                           // 180
    nullptr,                                 // 181
    nullptr,                                 // 182
    nullptr,                                 // 183
    nullptr,                                 // 184
    nullptr,                                 // 185
    nullptr,                                 // 186
    nullptr,                                 // 187
    nullptr,                                 // 188
    nullptr,                                 // 189
    L"Dwg Needs Recovery",                   // 190
    L"Delete Entity",                        // 191
    L"Invalid Fix",                          // 192
    L"FSM Error",                            // 193
    nullptr,                                 // 194
    nullptr,                                 // 195
    nullptr,                                 // 196
    nullptr,                                 // 197
    nullptr,                                 // 198
    nullptr,                                 // 199
    L"Bad Layer Name",                       // 200
    L"Layer Group Code Missing",             // 201
    L"Bad Color Index",                      // 202
    L"Bad Linetype Name",                    // 203
    L"Bad Linetype Scale",                   // 204
    L"Bad Visibility Value",                 // 205
    L"Proper Class Separator Expected",      // 206
    L"Bad Line Weight Value",                // 207
    nullptr,                                 // 208
    nullptr,                                 // 209
    L"Pager Error",                          // 210
    L"Out Of Pager Memory",                  // 211
    L"Pager Write Error",                    // 212
    L"Was Not Forwarding",                   // 213
    nullptr,                                 // 214
    nullptr,                                 // 215
    nullptr,                                 // 216
    nullptr,                                 // 217
    nullptr,                                 // 218
    nullptr,                                 // 219
    L"Invalid Id Map",                       // 220
    L"Invalid Owner Object",                 // 221
    L"Owner Not Set",                        // 222
    nullptr,                                 // 223
    nullptr,                                 // 224
    nullptr,                                 // 225
    nullptr,                                 // 226
    nullptr,                                 // 227
    nullptr,                                 // 228
    nullptr,                                 // 229
    L"Wrong Subentity Type",                 // 230
    L"Too Many Vertices",                    // 231
    L"Too Few Vertices",                     // 232
    nullptr,                                 // 233
    nullptr,                                 // 234
    nullptr,                                 // 235
    nullptr,                                 // 236
    nullptr,                                 // 237
    nullptr,                                 // 238
    nullptr,                                 // 239
    nullptr,                                 // 240
    nullptr,                                 // 241
    nullptr,                                 // 242
    nullptr,                                 // 243
    nullptr,                                 // 244
    nullptr,                                 // 245
    nullptr,                                 // 246
    nullptr,                                 // 247
    nullptr,                                 // 248
    nullptr,                                 // 249
    L"No Active Transactions",               // 250
    L"Not Top Transaction",                  // 251
    L"Transaction Open While Command Ended", // 252
    L"In Process Of Committing",             // 253
    L"Not Newly Created",                    // 254
    L"Long Trans Reference Error",           // 255
    L"No Work Set",                          // 256
    nullptr,                                 // 257
    nullptr,                                 // 258
    nullptr,                                 // 259
    L"Already In Group",                     // 260
    L"Not In Group",                         // 261
    nullptr,                                 // 262
    nullptr,                                 // 263
    nullptr,                                 // 264
    nullptr,                                 // 265
    nullptr,                                 // 266
    nullptr,                                 // 267
    nullptr,                                 // 268
    nullptr,                                 // 269
    nullptr,                                 // 270
    nullptr,                                 // 271
    nullptr,                                 // 272
    nullptr,                                 // 273
    nullptr,                                 // 274
    nullptr,                                 // 275
    nullptr,                                 // 276
    nullptr,                                 // 277
    nullptr,                                 // 278
    nullptr,                                 // 279
    nullptr,                                 // 280
    nullptr,                                 // 281
    nullptr,                                 // 282
    nullptr,                                 // 283
    nullptr,                                 // 284
    nullptr,                                 // 285
    nullptr,                                 // 286
    nullptr,                                 // 287
    nullptr,                                 // 288
    nullptr,                                 // 289
    L"Invalid REFIID",                       // 290
    L"Invalid Normal",                       // 291
    L"Invalid Style",                        // 292
    nullptr,                                 // 293
    nullptr,                                 // 294
    nullptr,                                 // 295
    nullptr,                                 // 296
    nullptr,                                 // 297
    nullptr,                                 // 298
    nullptr,                                 // 299
    L"Cannot Restore From Acis File",        // 300
    L"Make Me Proxy",                        // 301
    L"NLS File Not Available",               // 302
    L"Not Allowed For This Proxy",           // 303
    nullptr,                                 // 304
    nullptr,                                 // 305
    nullptr,                                 // 306
    nullptr,                                 // 307
    nullptr,                                 // 308
    nullptr,                                 // 309
    L"Not Supported In Dwg Api",             // 310
    L"Poly Width Lost",                      // 311
    L"Null Extents",                         // 312
    nullptr,                                 // 313
    L"Bad Dwg Header",                       // 314
    nullptr,                                 // 315
    nullptr,                                 // 316
    nullptr,                                 // 317
    nullptr,                                 // 318
    nullptr,                                 // 319
    L"Lock Violation",                       // 320
    L"Lock Conflict",                        // 321
    L"Database Objects Open",                // 322
    L"Lock Change In Progress",              // 323
    nullptr,                                 // 324
    L"Vetoed",                               // 325
    nullptr,                                 // 326
    nullptr,                                 // 327
    nullptr,                                 // 328
    nullptr,                                 // 329
    L"No Document",                          // 330
    L"Not From This Document",               // 331
    L"LISP Active",                          // 332
    L"Target Doc Not Quiescent",             // 333
    L"Document Switch Disabled",             // 334
    L"Invalid Context",                      // 335
    nullptr,                                 // 336
    L"Create Failed",                        // 337
    L"Create Invalid Name",                  // 338
    nullptr,                                 // 339
    L"Set Failed",                           // 340
    nullptr,                                 // 341
    L"Del Does Not Exist",                   // 342
    L"Del Is Model Space",                   // 343
    L"Del Last Layout",                      // 344
    L"Del Unable To Set Current",            // 345
    L"Del Unable To Find",                   // 346
    nullptr,                                 // 347
    L"Rename Does Not Exist",                // 348
    L"Rename Is Model Space",                // 349
    L"Rename Invalid Layout Name",           // 350
    L"Rename Layout Already Exists",         // 351
    L"Rename Invalid Name",                  // 352
    nullptr,                                 // 353
    L"Copy Does Not Exist",                  // 354
    L"Copy Is Model Space",                  // 355
    L"Copy Failed",                          // 356
    L"Copy Invalid Name",                    // 357
    L"Copy Name Exists",                     // 358
    L"Profile Does Not Exist",               // 359
    L"Invalid File Extension",               // 360
    L"Invalid Profile Name",                 // 361
    L"File Exists",                          // 362
    L"Profile Is In Use",                    // 363
    L"Cant Open File",                       // 364
    L"No File Name",                         // 365
    L"Registry Access Error",                // 366
    L"Registry Create Error",                // 367
    L"Bad Dxf File",                         // 368
    L"Unknown Dxf File Format",              // 369
    L"Missing Dxf Section",                  // 370
    L"Invalid Dxf Section Name",             // 371
    L"Not Dxf Header Group Code",            // 372
    L"Undefined Dxf Group Code",             // 373
    L"Not Initialized Yet",                  // 374
    L"Invalid Dxf 2d Point",                 // 375
    L"Invalid Dxf 3d Point",                 // 376
    nullptr,                                 // 377
    L"Badly Nested App Data",                // 378
    L"Incomplete Block Definition",          // 379
    L"Incomplete Complex Object",            // 380
    L"Block Def In Entity Section",          // 381
    L"No Block Begin",                       // 382
    L"Duplicate Layer Name",                 // 383
    L"Bad Plot Style Name",                  // 384
    L"Duplicate Block Name",                 // 385
    L"Bad Plot Style Type",                  // 386
    L"Bad Plot Style Name Handle",           // 387
    L"Undefine Shape Name",                  // 388
    L"Duplicate Block Definition",           // 389
    L"Missing Block Name",                   // 390
    L"Binary Data Size Exceeded",            // 391
    L"Object Is Referenced",                 // 392
    L"No Thumbnail Bitmap",                  // 393
    L"Guid No Address",                      // 394
    L"Must Be 0 To 2",                       // 395
    L"Must Be 0 To 3",                       // 396
    L"Must Be 0 To 4",                       // 397
    L"Must Be 0 To 5",                       // 398
    L"Must Be 0 To 8",                       // 399
    L"Must Be 1 To 8",                       // 400
    L"Must Be 1 To 15",                      // 401
    L"Must Be Positive",                     // 402
    L"Must Be Non Negative",                 // 403
    L"Must Be Non Zero",                     // 404
    L"Must Be 1 To 6",                       // 405
    L"No Plot Style Translation Table",      // 406
    L"Plot Style In Color Dependent Mode",   // 407
    L"Max Layouts",                          // 408
    L"No Class Id",                          // 409
    L"Undo Operation Not Available",         // 410
    L"Undo No Group Begin",                  // 411
    nullptr,                                 // 412
    nullptr,                                 // 413
    nullptr,                                 // 414
    nullptr,                                 // 415
    nullptr,                                 // 416
    nullptr,                                 // 417
    nullptr,                                 // 418
    nullptr,                                 // 419
    L"Hatch Too Dense",                      // 420
    nullptr,                                 // 421
    nullptr,                                 // 422
    nullptr,                                 // 423
    nullptr,                                 // 424
    nullptr,                                 // 425
    nullptr,                                 // 426
    nullptr,                                 // 427
    nullptr,                                 // 428
    nullptr,                                 // 429
    L"Open File Cancelled",                  // 430
    L"Not Handled",                          // 431
    L"Make Me Proxy And Resurrect",          // 432
};

} // namespace

CString UtilityErrorText;

CString ErrorStatusText(int status) {
    CString text;
    const unsigned value = static_cast<unsigned>(status);
    if (value <= 432 && StatusTexts[value]) text = StatusTexts[value];
    return text;
}

CString LastUtilityErrorText() {
    return UtilityErrorText;
}

void SetLastUtilityErrorText(const CString& text) {
    UtilityErrorText = text;
}
